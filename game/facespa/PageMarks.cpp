/*
 * Builds the row of marks once, then redraws it from the scene's answers at each update. No
 * separate record of finished pages is kept: the image a mark already carries tells whether its
 * page has just changed.
 */
#include "facespa/PageMarks.h"

#include <brio/action.h>

using namespace brio::act;

namespace {
constexpr const char* kToDoImage = "SV_PageToDo.png";
constexpr const char* kDoneImage = "SV_PageDone.png";
constexpr float kMarkSpacing = 36;
constexpr float kShownScale = 1.25f;
} // namespace

void PageMarks::create(brio::Node* parent, brio::Vec2 centre, int pages, int z) {
    pageStrip = named(createSprite(parent, "SV_PageStrip.png", centre, unsigned(z), 1, 1), "pageStrip");
    const brio::Size size = pageStrip->contentSize();
    // Centres the row: 7 pages span 6 gaps of 36, so the first mark stands 108 left of the middle
    // and the last 108 right.
    const float firstX = size.width / 2 - kMarkSpacing * float(pages - 1) / 2;
    pageHere =
        named(createSprite(pageStrip, "SV_PageHere.png", {firstX, size.height / 2}, 1, 1, 1), "pageHere");
    for (int p = 0; p < pages; ++p)
        pageMarks.emplace_back(named(
            createSprite(pageStrip, kToDoImage, {firstX + kMarkSpacing * float(p), size.height / 2}, 2, 1, 1),
            memberName("pageMarks", p)));
}

void PageMarks::update(int shown, const std::function<bool(int)>& done) {
    for (int p = 0; p < int(pageMarks.size()); ++p) {
        brio::Sprite* mark = pageMarks[size_t(p)].get();
        const bool isDone = done(p);
        // Must be worked out before setImage, which changes the name compared here.
        const bool turned = isDone && mark->imageName() != kDoneImage;
        if (isDone != (mark->imageName() == kDoneImage)) mark->setImage(isDone ? kDoneImage : kToDoImage);
        const float scale = p == shown ? kShownScale : 1.0f;
        // A pop still running would end at the scale chosen for the page shown earlier.
        mark->stopAllActions();
        if (turned) {
            // A page that has just been finished: its star pops out of the strip.
            mark->setScale(scale * 2.2f);
            // On the page shown, the star shrinks from 1.25 * 2.2 = 2.75 to 1.25.
            mark->runAction(scaleTo(0.35f, scale));
        } else {
            mark->setScale(scale);
        }
        // The ring and the marks are both children of the strip, so the position carries over
        // unchanged.
        if (p == shown) pageHere->setPosition(mark->position());
    }
}
