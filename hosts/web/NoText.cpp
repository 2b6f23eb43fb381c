// SDL_ttf for a page without text. The game draws no text of its own on the canvas (the engine's
// statistics overlay, which would, is off) and the page writes its overlays itself, so the web
// host gives the SDL backend no font and no text rasterizer is ever made. These are the entry
// points the backend links, answering "no text", so that SDL_ttf and FreeType stay out of the
// wasm file, which must arrive whole before the first frame.
#include <SDL.h>
#include <SDL_ttf.h>

extern "C" {

int TTF_Init(void) {
    SDL_SetError("the web page draws no text");
    return -1;
}

void TTF_Quit(void) {}

TTF_Font* TTF_OpenFont(const char*, int) {
    SDL_SetError("the web page draws no text");
    return nullptr;
}

void TTF_CloseFont(TTF_Font*) {}

int TTF_FontHeight(const TTF_Font*) {
    return 0;
}

void TTF_SetFontHinting(TTF_Font*, int) {}

int TTF_SizeUTF8(TTF_Font*, const char*, int* w, int* h) {
    if (w) *w = 0;
    if (h) *h = 0;
    SDL_SetError("the web page draws no text");
    return -1;
}

SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font*, const char*, SDL_Color) {
    SDL_SetError("the web page draws no text");
    return nullptr;
}
}
