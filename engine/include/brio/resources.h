// Textures by image name, loaded once through the search paths and the image codec.
//
// A folder of the search paths may hold an atlas index, "atlases.txt" (written by the art pack's
// generator): images of one family packed into shared pages. An image that the first folder
// serving its name has in a page comes as a region of that page, so consecutive sprites of a
// family share one texture and batch; an image found first in another folder (a user's art
// folder) is loaded from its own file, so that folder still wins file by file.
//
//   family NAME           a family (what a screen preloads); members follow
//   page FILE W H         a page of the family, W x H pixels
//   IMAGE X Y W H         an image on the last page, X Y its top-left pixel
//   alone IMAGE           a member of the family kept in its own file (too large to pack)
//   shared IMAGE X Y W H  an image that shares its place on the last page (top-left X Y) with the
//                         other shared images at that place: of images one of which shows at a
//                         time, only the one shown takes room
//
// A shared image is written into its place when it is asked for, while its page is held (a screen
// loaded its family) and no one else holds the image in that place; otherwise it comes from its
// own file, so that what shows is always right.
#pragma once

#include "brio/render.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace brio {

class TextureCache {
  public:
    static TextureCache& instance();
    ~TextureCache();
    // nullptr (logged once per name) when the image is missing or cannot be decoded. With a
    // device that draws nothing (or none), only the image's size is read, from the file's header.
    // `replacing` is a texture the caller lets go of once it has the new one (a sprite changing its
    // image), so that an image sharing a place with it may take that place.
    Texture* get(const std::string& imageName, const Texture* replacing = nullptr);
    // The pixel size of an image without a device (headless runs keep sizes right).
    bool imageSize(const std::string& imageName, int& w, int& h);
    void clear(); // drops every texture (the device changed, or a fresh game)
    // Drops the textures nothing else holds any more: called when a screen has replaced another,
    // so that memory follows the screen.
    void releaseUnused();
    // What loading a family takes, one step each (a page, or an image of its own), so that a
    // loading screen can spread it over frames; empty for an unknown family.
    std::vector<std::string> preloadSteps(const std::string& family);
    // Loads one step of preloadSteps and keeps it until the next releaseUnused after a screen
    // took it up (or not).
    void preload(const std::string& step);
    // Decoding off the game thread, so that a frame never waits for a large image: queues the
    // file of a step of preloadSteps for the cache's decoder thread, which turns it into pixels
    // while frames go on (nothing is queued where nothing is drawn, nor from a user's art folder,
    // whose images are held to a budget as they load). The texture is made on the game thread, by
    // preloadIfDecoded or by the first get that needs the image, which waits for a decode under
    // way rather than start another and takes an image still queued off the queue to decode it at
    // once. The codec must be set and able to decode on another thread.
    void decodeAhead(const std::string& step);
    // preload, once the step's pixels are ready: false (nothing done) while its decode is queued
    // or under way, so that a loading screen makes one texture a frame and never waits.
    bool preloadIfDecoded(const std::string& step);
    // Drops what the decoder thread was asked for, after the decode under way: before the codec
    // it uses goes.
    void stopDecoding();
    // The pages and own images of a family stay through releaseUnused (until clear): for art
    // shown between any two screens, which would otherwise be decoded again at every change.
    void keep(const std::string& family);
    // Textures held now: pages, regions and images of their own (for tests and the stats).
    size_t textureCount() const { return textures_.size(); }
    // Decoded pixels that the images of a user's art folder may hold at once; an image past it
    // comes from the default pack (the reason is logged once).
    static constexpr int64_t kUserPixelBudget = 64'000'000;
    // Whether an image, or a step of preloadSteps, is loaded now.
    bool holds(const std::string& imageOrStep) const { return textures_.count(imageOrStep) > 0; }

  private:
    struct Region {
        std::string dir, page;
        int x = 0, y = 0, w = 0, h = 0;
        bool shared = false;
    };
    // A place of shared images: its size (that of the largest) and the image written there last.
    struct Place {
        int w = 0, h = 0;
        std::string image;
    };
    struct Page {
        int w = 0, h = 0;
    };
    void indexAtlases();
    // `report`: a failure is logged (once per image); false while other copies may still serve it.
    Texture* loadFile(const std::string& key, const std::string& imageName, const std::string& path,
                      int knownW, int knownH, bool report = true);
    Texture* pageTexture(const std::string& dir, const std::string& page);
    Texture* sharedRegion(const std::string& imageName, const Region& r, const std::string& path,
                          const Texture* replacing);

    bool fromUserFolder(const std::string& path) const;
    std::string stepPath(const std::string& step); // the file a step of preloadSteps loads
    int64_t userPixelsHeld();                      // of the textures still held

    std::unordered_map<std::string, Ptr<Texture>> textures_;
    std::unordered_map<std::string, int64_t> userPixels_; // decoded pixels by cache key
    std::string lastFailure_; // why the last loadFile failed ("" when that was said already)
    // The atlas index of the search paths it was read for.
    std::vector<std::string> indexedPaths_;
    bool indexed_ = false;
    std::unordered_map<std::string, Region> regions_;                    // by image name
    std::unordered_map<std::string, Page> pages_;                        // by dir + page file
    std::unordered_map<std::string, Place> places_;                      // by page key and X Y
    std::unordered_map<std::string, std::vector<std::string>> families_; // steps by family
    std::vector<std::string> keptFamilies_;
    class Decoder;
    std::unique_ptr<Decoder> decoder_; // made at the first decodeAhead
};

} // namespace brio
