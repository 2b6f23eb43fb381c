// PNG decoding and encoding through SDL_image. Needs no video subsystem, so
// headless runs decode images with it as well.
#pragma once

#include "brio/render.h"

#include <thread>

struct SDL_Surface;

namespace brio {

// A surface of any pixel format as straight RGBA bytes, first row at the top; false (with SDL's
// error set) when it cannot be converted. The surface stays the caller's.
bool imageFromSurface(SDL_Surface* surface, Image& out);

class SdlImageCodec : public ImageCodec {
  public:
    // Decodes to RGBA, straight alpha, first row at the top. false (logged once a path) when the
    // file is missing, damaged or no PNG, or is a PNG of more than kMaxSide pixels a side.
    bool load(const std::string& path, Image& out) override;
    // Decoding allocates the size a PNG states before it reads a single pixel, so a file that
    // states a huge one (damaged, or never meant for a game) is refused unread. The art is far
    // smaller, and a texture this large is more than most GPUs take.
    static constexpr int kMaxSide = 8192;
    // false (logged once a path) for an invalid image or a file that cannot be written.
    bool savePng(const std::string& path, const Image& img) override;
    // A PNG's size from its header, without decoding; other formats are decoded.
    bool readSize(const std::string& path, int& w, int& h) override;

  private:
    std::thread::id owner_ = std::this_thread::get_id(); // the thread that made the codec
};

} // namespace brio
