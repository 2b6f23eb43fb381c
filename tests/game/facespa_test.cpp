// The face spa's progress: eight treatments, read by scenarios also through the numbered slots of
// an earlier layout; the pages that offer them, and the page strip that shows what is left.
#include "GameTestEnv.h"

#include "facespa/SpaView.h"

#include <brio/resources.h>
#include <brio_sdl/image_codec.h>

#include <set>
#include <vector>

namespace {

// Built with the default pack's images, whose sizes the layout and the hit tests come from.
class FaceSpaTest : public GameTestEnv {
  protected:
    void SetUp() override {
        GameTestEnv::SetUp();
        brio::FileUtils::instance().setSearchPaths({LUMIVALE_DEFAULT_ART_DIR});
        brio::setImageCodec(&codec_);
    }
    void TearDown() override {
        scene_ = nullptr; // the scene and the textures go before the render device does
        brio::TextureCache::instance().clear();
        GameTestEnv::TearDown();
        brio::setImageCodec(nullptr);
    }
    SpaView* build(float w = 768, float h = 1024) {
        useFrame(w, h);
        scene_ = SpaView::createScene();
        return layerOf<SpaView>(scene_.get());
    }
    static double read(const SpaView& spa, const std::string& name) {
        const NamedValue* v = spa.member(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->number() : -1;
    }
    brio::Ptr<brio::Scene> scene_;
    brio::SdlImageCodec codec_;
};

// Which slots of the old numbering each treatment set (the scenarios of that time read them).
struct SlotCase {
    Treatment treatment;
    const char* name;
    std::set<int> slots;
};
const SlotCase kSlotCases[] = {
    {Treatment::MaskA, "maskADone", {0, 1, 2}},
    {Treatment::MaskB, "maskBDone", {3, 4, 5}},
    {Treatment::Steamer, "steamerDone", {6}},
    {Treatment::SoapWash, "soapWashDone", {9, 10, 11}},
    {Treatment::Cucumbers, "cucumbersDone", {12, 13, 14, 15}},
    {Treatment::YellowPowder, "yellowPowderDone", {16}},
    {Treatment::PinkPowder, "pinkPowderDone", {17}},
    {Treatment::NoseStrip, "noseStripDone", {18}},
};

TEST_F(FaceSpaTest, EachTreatmentReadsTrueInItsOwnSlotsOnly) {
    for (const SlotCase& c : kSlotCases) {
        SpaView* spa = build();
        ASSERT_NE(spa, nullptr);
        spa->done.add(c.treatment);
        EXPECT_EQ(read(*spa, c.name), 1) << c.name;
        for (int slot = 0; slot < SpaView::kLegacySlots; ++slot)
            EXPECT_EQ(read(*spa, memberName("stepDone", slot)), c.slots.count(slot) ? 1 : 0)
                << c.name << " slot " << slot;
        for (const SlotCase& other : kSlotCases) {
            if (other.treatment == c.treatment) continue;
            EXPECT_EQ(read(*spa, other.name), 0) << c.name << " " << other.name;
        }
    }
}

TEST_F(FaceSpaTest, TheLevelEndsOnceWhenTheLastTreatmentIsDone) {
    SpaView* spa = build();
    ASSERT_NE(spa, nullptr);
    for (const SlotCase& c : kSlotCases)
        if (c.treatment != Treatment::NoseStrip) spa->done.add(c.treatment);
    spa->toolTouchEnd();
    EXPECT_EQ(read(*spa, "levelDone"), 0) << "seven of eight";
    EXPECT_EQ(spa->nextButton->numberOfRunningActions(), 0u);
    spa->done.add(Treatment::NoseStrip);
    spa->toolTouchEnd();
    EXPECT_EQ(read(*spa, "levelDone"), 1);
    EXPECT_EQ(read(*spa, "stepDone[20]"), 1);
    EXPECT_EQ(spa->nextButton->numberOfRunningActions(), 1u);
    // A treatment repeated afterwards does not start the end again.
    spa->toolTouchEnd();
    EXPECT_EQ(spa->nextButton->numberOfRunningActions(), 1u);
}

TEST_F(FaceSpaTest, TheParkedToolsAreOnNoPage) {
    SpaView* spa = build();
    ASSERT_NE(spa, nullptr);
    for (int page = 0; page < SpaView::kPageCount; ++page) {
        spa->pager.setPage(page);
        spa->setPanel();
        for (int parked : {SpaView::kPimpleRemover, SpaView::kSpareSteamer})
            EXPECT_EQ(spa->panel.item(parked)->scaleX(), 0) << "page " << page << " tool " << parked;
        int shown = 0;
        for (int i = 0; i < spa->panel.size(); ++i)
            shown += spa->panel.item(i)->scaleX() > 0;
        EXPECT_GT(shown, 0) << "page " << page;
    }
}

// The page strip marks a page done when every treatment of that page is: the powders' page needs
// both powders.
TEST_F(FaceSpaTest, APageIsMarkedDoneWhenAllItsTreatmentsAre) {
    struct Case {
        std::vector<Treatment> done;
        std::set<int> pagesDone;
    };
    const Case cases[] = {
        {{}, {}},
        {{Treatment::SoapWash}, {SpaView::kSoapPage}},
        {{Treatment::YellowPowder}, {}},
        {{Treatment::YellowPowder, Treatment::PinkPowder}, {SpaView::kPowderPage}},
        {{Treatment::MaskB, Treatment::Steamer, Treatment::NoseStrip},
         {SpaView::kMaskBPage, SpaView::kSteamerPage, SpaView::kNosePage}},
    };
    for (const Case& c : cases) {
        SpaView* spa = build();
        ASSERT_NE(spa, nullptr);
        for (Treatment t : c.done)
            spa->done.add(t);
        spa->setPanel();
        for (int page = 0; page < SpaView::kPageCount; ++page) {
            const bool expected = c.pagesDone.count(page) > 0;
            EXPECT_EQ(spa->pageDone(page), expected) << "page " << page;
            EXPECT_EQ(spa->pageMarks.pageMarks[size_t(page)]->imageName(),
                      expected ? "SV_PageDone.png" : "SV_PageToDo.png")
                << "page " << page;
        }
    }
}

// In landscape the face is drawn smaller and the panel spans the screen; in portrait neither
// changes.
TEST_F(FaceSpaTest, TheFaceAndThePanelFitEachOrientation) {
    struct Case {
        float w, h;
        float faceScale;
        float panelWidth;
        float headTop; // the top of her head, in the layer
    };
    const Case cases[] = {{768, 1024, 1.0f, 768, 881}, {1024, 768, 0.66f, 1280, 741.54f}};
    for (const Case& c : cases) {
        SpaView* spa = build(c.w, c.h);
        ASSERT_NE(spa, nullptr);
        brio::Sprite* head = spa->characterParts[1].get();
        EXPECT_FLOAT_EQ(head->scaleY(), c.faceScale);
        EXPECT_NEAR(head->boundingBox().maxY(), c.headTop, 0.01);
        EXPECT_EQ(spa->panel.bottomPanel->contentSize().width, c.panelWidth);
        // The arrows never stand on the strip, nor the strip on the tools' row.
        const brio::Rect strip = spa->pageMarks.pageStrip->boundingBox();
        for (brio::Sprite* arrow : {spa->pager.previousArrow, spa->pager.nextArrow})
            EXPECT_FALSE(arrow->boundingBox().intersects(strip)) << c.w;
    }
}

} // namespace
