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
#pragma once

#include "brio/render.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace brio {

class TextureCache {
  public:
    static TextureCache& instance();
    // nullptr (logged once per name) when the image is missing or cannot be decoded. With a
    // device that draws nothing (or none), only the image's size is read, from the file's header.
    Texture* get(const std::string& imageName);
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
    // Textures held now: pages, regions and images of their own (for tests and the stats).
    size_t textureCount() const { return textures_.size(); }
    // Whether an image, or a step of preloadSteps, is loaded now.
    bool holds(const std::string& imageOrStep) const { return textures_.count(imageOrStep) > 0; }

  private:
    struct Region {
        std::string dir, page;
        int x = 0, y = 0, w = 0, h = 0;
    };
    struct Page {
        int w = 0, h = 0;
    };
    void indexAtlases();
    // `report`: a failure is logged (once per image); false while other copies may still serve it.
    Texture* loadFile(const std::string& key, const std::string& imageName, const std::string& path,
                      int knownW, int knownH, bool report = true);
    Texture* pageTexture(const std::string& dir, const std::string& page);

    std::unordered_map<std::string, Ptr<Texture>> textures_;
    // The atlas index of the search paths it was read for.
    std::vector<std::string> indexedPaths_;
    bool indexed_ = false;
    std::unordered_map<std::string, Region> regions_;                    // by image name
    std::unordered_map<std::string, Page> pages_;                        // by dir + page file
    std::unordered_map<std::string, std::vector<std::string>> families_; // steps by family
};

} // namespace brio
