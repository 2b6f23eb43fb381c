// The paged tool panel in a small scene of its own: its arrows found from a point of the layer
// (also when they ride on a moved panel), the page table shown with its opacities and extras,
// the grow of a page and settle() cutting it short, and page tables that change.
#include "GameTestEnv.h"

#include "scenekit/PagedToolPanel.h"
#include "scenekit/SceneBase.h"

namespace {

const ToolEntry kTools[] = {
    {"KitPanelA.png", brio::Vec2{100, 60}, ""},
    {"KitPanelB.png", brio::Vec2{300, 60}, ""},
    {"KitPanelC.png", brio::Vec2{500, 60}, ""},
    {"KitPanelD.png", brio::Vec2{300, 60}, ""},
};
const PanelExtra kExtras[] = {{"KitPlate.png", brio::Vec2{300, 40}, 0}};

// Items 0 and 1; item 2 dimmed; item 3 over the extra.
std::vector<PanelPage> table() {
    return {{.items = {{0}, {1}}}, {.items = {{2, kOpacityDimmed}}}, {.items = {{3}}, .extras = {0}}};
}

struct PanelSetup {
    bool besidePanelTop = false;
    PageEnds ends = PageEnds::Stop;
    PageAppear appear{};
};

class PagedScene : public GameScene<PagedScene> {
  public:
    PagedScene() : GameScene({.level = 3, .touchDelay = 0.1f, .touchScope = TouchScope::Listener}) {}
    const char* className() const override { return "PagedScene"; }
    bool init() override {
        if (!initScene()) return false;
        const PageArrowsLayout arrows{
            .previousAt = {setup.besidePanelTop ? brio::Vec2{50, 40} : brio::Vec2{60, 300}},
            .nextAt = {setup.besidePanelTop ? brio::Vec2{50, 40} : brio::Vec2{700, 300}},
            .besidePanelTop = setup.besidePanelTop,
            .rules = {.ends = setup.ends, .bounceTime = 0.1f}};
        // Items on the panel when the arrows ride on it, as a panel with its arrows on it has them.
        const PanelLayout layout{.position = {brio::Vec2{384, 100}}, .itemsOnPanel = setup.besidePanelTop};
        panel.build(*this, layout, kTools, arrows, table(), setup.appear, kExtras);
        panel.pages.onShow = [this] { ++shown; };
        // Sizes of their own, so that hits do not depend on which art is installed.
        panel.tools.bottomPanel->setContentSize({768, 200});
        for (brio::Sprite* arrow : {panel.pages.pager.previousArrow, panel.pages.pager.nextArrow})
            arrow->setContentSize({60, 60});
        if (setup.besidePanelTop) { // the arrows' places follow the panel's size: set them again
            panel.pages.pager.previousArrow->setPosition(50, 240);
            panel.pages.pager.nextArrow->setPosition(718, 240);
        }
        panel.showPage(0);
        scheduleTouchRegister();
        return true;
    }

    static inline PanelSetup setup;
    PagedToolPanel panel;
    int shown = 0;
};

class PagedPanel : public GameTestEnv {
  protected:
    void SetUp() override {
        GameTestEnv::SetUp();
        useFrame(768, 1024);
    }
    void start(PanelSetup s) {
        PagedScene::setup = s;
        brio::Director::instance().runWithScene(PagedScene::createScene());
        advance(0.2);
        scene = layerOf<PagedScene>(brio::Director::instance().runningScene());
        ASSERT_NE(scene, nullptr);
    }
    // Taps on and beside both arrows, from page 0.
    void checkTurns();
    // The middle of an arrow, in the layer's space.
    brio::Vec2 over(brio::Sprite* arrow) const {
        return convertPoint(arrow->parent(), scene, arrow->position());
    }
    float scaleOf(int i) const { return scene->panel.tools.item(i)->scaleX(); }
    Pager& pager() const { return scene->panel.pages.pager; }

    PagedScene* scene = nullptr;
};

void PagedPanel::checkTurns() {
    {
        EXPECT_EQ(pager().previousArrow->name(), "panelLeftArrow");
        EXPECT_TRUE(pager().previousArrow->flippedX());
        EXPECT_FALSE(pager().nextArrow->flippedX());
        const int shownBefore = scene->shown;

        struct Case {
            const char* what;
            brio::Sprite* arrow;
            brio::Vec2 off;
            bool turns;
            int page;
        };
        const Case cases[] = {
            {"the previous arrow is off on page 0", pager().previousArrow, {}, false, 0},
            {"beside the next arrow", pager().nextArrow, {0, 80}, false, 0},
            {"on the next arrow", pager().nextArrow, {}, true, 1},
            {"on the previous arrow, now on", pager().previousArrow, {10, -10}, true, 0},
        };
        int turns = 0;
        for (const Case& c : cases) {
            EXPECT_EQ(scene->panel.turnAt(over(c.arrow) + c.off), c.turns) << c.what;
            EXPECT_EQ(scene->panel.page(), c.page) << c.what;
            turns += c.turns;
            advance(0.3); // the bounce is over
        }
        EXPECT_EQ(scene->shown - shownBefore, turns) << "every turn shows its page once";
    }
}

TEST_F(PagedPanel, ArrowsInTheLayerAreFoundFromALayerPoint) {
    start({});
    EXPECT_EQ(pager().nextArrow->parent(), scene);
    checkTurns();
}

TEST_F(PagedPanel, ArrowsOnAMovedPanelAreFoundFromALayerPoint) {
    start({.besidePanelTop = true});
    EXPECT_EQ(pager().nextArrow->parent(), scene->panel.tools.bottomPanel);
    scene->panel.tools.bottomPanel->setPositionX(300); // the panel moved: the hit follows
    checkTurns();
}

TEST_F(PagedPanel, APageShowsItsRowsWithTheirOpacitiesAndExtras) {
    start({.appear = {.drawOnlyShown = true}});
    brio::Sprite* extra = scene->panel.tools.panelExtras[0].get();
    EXPECT_EQ(scaleOf(0), 1);
    EXPECT_EQ(scaleOf(1), 1);
    EXPECT_EQ(scaleOf(2), 0);
    EXPECT_FALSE(scene->panel.tools.item(2)->isVisible()) << "another page's item is not drawn";
    EXPECT_EQ(extra->scaleX(), 0);

    scene->panel.showPage(1);
    EXPECT_EQ(scaleOf(0), 0);
    EXPECT_EQ(scaleOf(2), 1);
    EXPECT_TRUE(scene->panel.tools.item(2)->isVisible());
    EXPECT_EQ(scene->panel.tools.item(2)->opacity(), kOpacityDimmed);

    extra->setOpacity(kOpacityHidden); // taken from its place
    scene->panel.showPage(7);          // past the end: the last page
    EXPECT_EQ(scene->panel.page(), 2);
    EXPECT_EQ(scaleOf(3), 1);
    EXPECT_EQ(extra->scaleX(), 1);
    EXPECT_EQ(extra->opacity(), kOpacityUsable) << "a page shown puts its extras back";
    EXPECT_EQ(pager().nextArrow->opacity(), kOpacityArrowOff);
    EXPECT_FALSE(scene->panel.turnAt(over(pager().nextArrow))) << "the pages stop at the end";
}

TEST_F(PagedPanel, AnItemsOwnFadeGoesOnAcrossATurnWhenAsked) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keeping actions" : "stopping actions");
        start({.appear = {.keepActions = keep}});
        brio::Sprite* item = scene->panel.tools.item(0);
        item->setOpacity(kOpacityHidden); // put back: it fades into its place in 0.5 s
        item->runAction(brio::act::sequence({brio::act::delay(0.5f), brio::act::fadeTo(0, kOpacityUsable)}));
        scene->panel.showPage(1);
        scene->panel.showPage(0);
        advance(0.6);
        EXPECT_EQ(item->opacity(), keep ? kOpacityUsable : kOpacityHidden);
        brio::Director::instance().replaceScene(brio::Scene::create());
        advance(0.1);
    }
}

TEST_F(PagedPanel, WrappingPagesTurnFromTheLastToTheFirst) {
    start({.ends = PageEnds::Wrap});
    EXPECT_EQ(pager().previousArrow->opacity(), kOpacityUsable);
    ASSERT_TRUE(scene->panel.turnAt(over(pager().previousArrow)));
    EXPECT_EQ(scene->panel.page(), 2);
    advance(0.3);
    ASSERT_TRUE(scene->panel.turnAt(over(pager().nextArrow)));
    EXPECT_EQ(scene->panel.page(), 0);
    EXPECT_EQ(scaleOf(0), 1);
}

TEST_F(PagedPanel, SettleFinishesAGrowCutShort) {
    start({.appear = {.grow = 0.3f}});
    advance(0.4);
    ASSERT_TRUE(scene->panel.turnAt(over(pager().nextArrow)));
    advance(0.1);
    const float halfGrown = scaleOf(2);
    EXPECT_GT(halfGrown, 0);
    EXPECT_LT(halfGrown, 1);
    scene->panel.tools.item(0)->runAction(brio::act::delay(5)); // something of the scene's own

    scene->panel.settle();
    EXPECT_EQ(scaleOf(2), 1) << "the shown page's item is at its full size";
    EXPECT_EQ(scene->panel.tools.item(2)->numberOfRunningActions(), 0);
    EXPECT_EQ(scene->panel.tools.item(0)->numberOfRunningActions(), 0);
    EXPECT_EQ(scaleOf(0), 0) << "another page's item stays hidden";
    advance(0.5);
    EXPECT_EQ(scaleOf(2), 1);
}

TEST_F(PagedPanel, ANewPageTableKeepsThePageWhileItExistsAndFullScalesApply) {
    start({});
    scene->panel.showPage(2);
    PanelPages& pages = scene->panel.pages;
    pages.setPages({{.items = {{1}}}, {.items = {{0}, {2}}}});
    EXPECT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(pages.page(), 1) << "page 2 is gone: the last one";
    EXPECT_EQ(pager().nextArrow->opacity(), kOpacityArrowOff);
    EXPECT_TRUE(pages.isOnPage(2, 1));
    EXPECT_FALSE(pages.isOnPage(2, 0));
    EXPECT_FALSE(pages.isOnPage(0, 5));

    std::vector<brio::Sprite*> items;
    for (auto& item : scene->panel.tools.panelItems)
        items.push_back(item.get());
    pages.setItems(items, {0.7f, 1.1f}); // item 2 has none: 1
    pages.showPage();
    EXPECT_FLOAT_EQ(scaleOf(0), 0.7f);
    EXPECT_FLOAT_EQ(scaleOf(2), 1);
    EXPECT_EQ(scaleOf(1), 0);
}

} // namespace
