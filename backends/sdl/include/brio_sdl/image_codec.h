// PNG (and JPEG) decoding and PNG encoding through SDL_image. Needs no video subsystem, so
// headless runs decode images with it as well.
#pragma once

#include "brio/render.h"

namespace brio {

class SdlImageCodec : public ImageCodec {
  public:
    // Decodes to RGBA, straight alpha, first row at the top. false (logged once a path) when the
    // file is missing or damaged.
    bool load(const std::string& path, Image& out) override;
    // false (logged once a path) for an invalid image or a file that cannot be written.
    bool savePng(const std::string& path, const Image& img) override;
};

} // namespace brio
