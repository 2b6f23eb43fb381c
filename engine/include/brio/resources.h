// Textures by image name, loaded once through the search paths and the image codec.
#pragma once

#include "brio/render.h"

#include <string>
#include <unordered_map>

namespace brio {

class TextureCache {
  public:
    static TextureCache& instance();
    // nullptr (logged once per name) when the image is missing or cannot be decoded.
    Texture* get(const std::string& imageName);
    // The pixel size of an image without a device (headless runs keep sizes right).
    bool imageSize(const std::string& imageName, int& w, int& h);
    void clear(); // drops every texture (the device changed, or a fresh game)

  private:
    std::unordered_map<std::string, Ptr<Texture>> textures_;
};

} // namespace brio
