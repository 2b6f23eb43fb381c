// The makeup and dress-up scenes: the character, the category panel and the sliding item panel;
// a tap on an item puts it on her at once and records it in its look global. Some items are locked
// until a rewarded video is watched. When every category has been used once, the big sparkle plays
// and Next (usable from the start) pulses. Every touch is a tap; moves only steer her eyes.
// The two scenes differ in their tables (StylingSceneLayout) and lock numbers.
#pragma once

#include "scenekit/ToolLocks.h"
#include "styling/Look.h"
#include "styling/StylePanel.h"

#include <brio/audio.h>

#include <algorithm>
#include <vector>

struct StylingSceneLayout {
    const char* background;
    Arrangement arrangement;
    StylePanelLayout panel;
    LPPoint menuAt, nextAt;
};

template <class Derived> class StylingScene : public LockableScene<Derived> {
  public:
    StylingScene(SceneTraits traits, ToolLockRules rules, const StylingSceneLayout& layout)
        : LockableScene<Derived>(traits, std::move(rules)), layout_(layout) {
        this->expose("toolPage", panel.toolPages.pager.page);
        this->expose("itemPage", panel.itemPages.pager.page);
        this->expose("currentCategory", panel.currentCategory);
        this->expose("currentItem", currentItem);
        this->expose("categoriesDone", categoriesDone);
        this->expose("lookComplete", lookComplete);
    }

    bool init() override {
        if (!this->initScene()) return false;
        brio::Audio::instance().stopAllEffects();
        this->showAdOnNext = true;
        this->addBackground(layout_.background);
        createCharacter();
        createBottomPanel();
        createSidePanel();
        this->addNavigationButtons(1.0f);
        this->menuButton->setPosition(layout_.menuAt.get());
        this->nextButton->setPosition(layout_.nextAt.get());
        initMaintain();
        this->scheduleTouchRegister();
        return true;
    }

    void createCharacter() { character.create(this, layout_.arrangement); }
    void initMaintain() { character.initMaintain(); }
    void createBottomPanel() {
        panel.buildCategories(*this, layout_.panel);
        categoryDone.assign(size_t(panel.categories()), false);
    }
    // The item side and the badges of its locked items, in item order.
    void createSidePanel() {
        panel.buildItems();
        for (int d = 1; d <= panel.categories(); ++d)
            for (int i = 1; i <= kItemsPerCategory; ++i)
                if (const int n = this->getToolNo(d, i)) this->addToolLock(panel.item(d, i), n);
    }

    bool onTouchesBegan(brio::Touch*, brio::Event*) override {
        if (this->handleMenuAndNext()) return true;
        if (panel.turnArrowAt(this->touchPoint)) return true;
        if (const int d = panel.categoryAt(this->touchPoint)) {
            playPickUpSound();
            panel.chooseCategory(d);
            return true;
        }
        const int i = panel.itemAt(this->touchPoint);
        if (i == 0) return true;
        playPickUpSound();
        // A locked item is not put on; the rest of this touch goes nowhere.
        if (this->offerVideoForLock(this->getToolNo(panel.currentCategory, i))) return false;
        currentItem = i;
        panel.bounceItem(i);
        changeCharacterItem();
        return true;
    }
    void onTouchesMoved(brio::Touch*, brio::Event*) override { character.followFinger(this->touchPoint); }
    void onTouchesEnded(brio::Touch*, brio::Event*) override { character.restEyes(); }

    // Puts currentItem of the current category on her; the first use of a category counts towards
    // the look, and the last one completes it.
    void changeCharacterItem() {
        const int d = panel.currentCategory;
        const StyleCategory& c = panel.category(d);
        brio::Sprite* element = character.sprite(c.element);
        const brio::Vec2 at = c.sparkleAtElement && element
                                  ? convertPoint(element->parent(), this, element->position())
                                  : character.sceneSpot(c.sparkleAt);
        setParticle(this, at, false);
        if (c.hasSecondSparkle) setParticle(this, character.sceneSpot(c.secondSparkle), false);
        if (!categoryDone[size_t(d - 1)]) {
            categoryDone[size_t(d - 1)] = true;
            ++categoriesDone;
        }
        character.apply(c.element, currentItem, true);
        if (!lookComplete && categoriesDone == panel.categories()) {
            lookComplete = true;
            this->showLevelComplete();
        }
    }

    LookCharacter character;
    StylePanel panel;
    int currentItem = 0;            // the item last put on
    std::vector<bool> categoryDone; // [d - 1]: category d has been used in this visit
    int categoriesDone = 0;
    bool lookComplete = false; // the completion has been shown

  protected:
    bool nextShowsAd() const override { return this->showAdOnNext; }

  private:
    const StylingSceneLayout& layout_;
};
