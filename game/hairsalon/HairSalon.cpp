#include "hairsalon/HairSalon.h"

#include "core/PersistentKeys.h"
#include "scenekit/EyeBlink.h"

#include <brio/resources.h>

using brio::Vec2;
using namespace brio::act;
using Tool = hairSalon::HairTool;

namespace {

struct Part {
    const char* image;
    Vec2 position;
};

// The character, in drawing order; the same in both orientations.
const Part kCharacter[] = {
    {"SV_Character1.png", {370, 126}},   {"SV_Character2.png", {373, 608}},
    {"MV_EyeBallUsed0.png", {371, 608}}, {"SV_Character4.png", {371, 608}},
    {"SV_Character5.png", {373, 595}},   {"SV_Character9.png", {378, 616}},
    {"SV_Character14.png", {375, 433}},  {"SV_Character7.png", {379, 655}},
};
constexpr int kEyeballs = 2, kClosedEyes = 5, kLips = 6;
using Lips = hairSalon::Lips;

// What the face does when a tool starts.
enum class Face { Unchanged, EyesShut, StillLipsEyesShut, FlutterEyesShut };
// Which effect a tool starts.
enum class Effect { None, Shower, Steam, Blower, DryingBlower, Sparkle };

// One row per panel item. The row number is the item number throughout: the panel, kFirstBottle
// and the lock list all count by it, so rows cannot be reordered alone.
struct SalonItem {
    const char* image;
    float x;
    // Both ends are included: a row with 5, 7 shows on pages 5, 6 and 7, one with 5, 5 on page 5
    // alone.
    int firstPage, lastPage;
    // Not unique to a row: both blowers share Tool::Blower and all bottles share Tool::Colour, so
    // what sets them apart comes from the other fields or the item number.
    Tool tool;
    float useRotation; // of the wobbling copy beside the head
    Face face = Face::Unchanged;
    Effect effect = Effect::None;
    const char* loop = nullptr; // a sound that loops while the tool works
};

// The 28 panel items. The colour bottles 14..27 carry colour numbers 1..14 (item - 13); the last
// two, white and the natural colour, stand on every colour page.
const SalonItem kItems[] = {
    {"HV_PanelShampoo.png", 177, 0, 0, Tool::Shampoo, 0, Face::StillLipsEyesShut},
    {"SV_PanelShower.png", 570, 0, 0, Tool::Shower, -110, Face::StillLipsEyesShut, Effect::Shower,
     "Shower.mp3"},
    {"SV_PanelTowel.png", 354, 0, 0, Tool::Towel, 0},
    {"SV_PanelStimmer.png", 250, 1, 1, Tool::Steamer, 0, Face::Unchanged, Effect::Steam, "steam machine.mp3"},
    {"HV_blower.png", 495, 1, 1, Tool::Blower, 0, Face::FlutterEyesShut, Effect::DryingBlower, "Blower.mp3"},
    {"HV_Scissor.png", 200, 2, 2, Tool::Scissor, 75, Face::EyesShut},
    {"HV_Trimmer.png", 384, 2, 2, Tool::Trimmer, -15, Face::EyesShut, Effect::None, "Trimmer.mp3"},
    {"HV_Razor.png", 570, 2, 2, Tool::Razor, 30, Face::EyesShut},
    {"HV_HairGrower.png", 200, 3, 3, Tool::Grower, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Comb.png", 384, 3, 3, Tool::Comb, 30, Face::Unchanged, Effect::Sparkle},
    {"HV_blower.png", 570, 3, 3, Tool::Blower, 0, Face::FlutterEyesShut, Effect::Blower, "Blower.mp3"},
    {"HV_CURLER.png", 190, 4, 4, Tool::Curler, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_STRAIGHTNER.png", 384, 4, 4, Tool::Straightener, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_SOFTCURLER.png", 578, 4, 4, Tool::SoftCurler, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 142, 5, 5, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 238, 5, 5, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 335, 5, 5, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 431, 5, 5, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 142, 6, 6, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 238, 6, 6, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 335, 6, 6, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 431, 6, 6, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 142, 7, 7, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 238, 7, 7, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 335, 7, 7, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 431, 7, 7, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 528, 5, 7, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
    {"HV_Color_bottle.png", 626, 5, 7, Tool::Colour, 0, Face::Unchanged, Effect::Sparkle},
};
constexpr int kFirstBottle = 14, kPages = 8;
constexpr int colourOfItem(int item) {
    return item - kFirstBottle + 1;
}
// The salon's own rub sounds, each about its sound's length (the shared ones are rubInterval's).
constexpr float kScissorRub = 0.55f, kRazorRub = 0.5f, kStylerRub = 1.45f, kDyeRub = 1.75f;

std::string labelOfColour(int colour) {
    return "HV_Color_bottle_Text_" + std::to_string(colour) + ".png";
}

// Items stand on the panel's floor, arrows a little higher; the panel itself lies at y 0.
// In landscape the black band covers the layer below y 122: the panel stands on the band there,
// or its tools would lie under it, out of sight.
// The floating shampoo bubbles rise over the panel, its arrows and its items (all at the panel's
// z), under the towel.
constexpr int kStageZ = 1, kPanelZ = 10, kFloatingBubbleZ = kPanelZ + 1, kTowelZ = 15;

// Landscape shows the layer from y 122 (the black band) to 768, and the panel takes the first 220
// of it: her head, from the chin (342) to the top of her hair (861), would not fit. The picture is
// drawn at 0.78 there, her chin (373, 342) just above the panel in the middle of the screen.
struct StageFit {
    float scale;
    Vec2 from, to;
};
constexpr StageFit kLandscapeStage{.scale = 0.78f, .from = {373, 342}, .to = {512, 350}};

// In landscape the black band covers the layer below y 122: the panel stands on the band there,
// or its tools would lie under it, out of sight; and it is the wide tray, across the whole screen.
PanelLayout panelLayout() {
    return {.image = LP<const char*>("BottomPanelWide.png", "BottomPanel.png"),
            .position = {Vec2{512, 122}, Vec2{384, 0}},
            .z = kPanelZ,
            .itemZ = kPanelZ,
            .itemsOnPanel = false};
}
float panelFloor() {
    return LP(122.0f, 0.0f);
}
// The items' places are drawn for portrait; in landscape they spread about the middle by the
// squeeze, so that they stand as far apart on the screen as in portrait.
float itemX(float portraitX) {
    return LP(512 + (portraitX - 384) / 0.8f, portraitX);
}
float itemY() {
    return panelFloor() + 34;
}
float arrowY() {
    return panelFloor() + 130;
}
// The arrows at both ends of the panel, a little above its items.
PageArrowsLayout pageArrows() {
    // 50 from the screen's edges in both orientations (x -66 and 1090 in the squeezed landscape).
    return {.previousAt = {Vec2{LP(-66.0f, 50.0f), arrowY()}},
            .nextAt = {Vec2{LP(1090.0f, 718.0f), arrowY()}},
            .z = kPanelZ,
            .rules = {.ends = PageEnds::Stop, .bounceScale = 0.9f, .bounceTime = 0.1f}};
}
// Each page's items, from the items' own page ranges.
std::vector<PanelPage> salonPages() {
    std::vector<PanelPage> pages(kPages);
    for (int i = 0; i < int(std::size(kItems)); ++i)
        for (int p = kItems[i].firstPage; p <= kItems[i].lastPage; ++p)
            pages[size_t(p)].items.push_back({i});
    return pages;
}
// A page's items grow in; the other pages' items are not even drawn: 22 images that would each
// break a batch.
constexpr PageAppear kAppear{.grow = 0.3f, .drawOnlyShown = true};

// Lockable items 0, 3, 5, 7, 9 and 11 carry locks 1..6, under "hairSalon_%d".
ToolLockRules salonLocks() {
    // Row numbers of kItems: shampoo, steamer, scissors, razor, comb and curler. The position in
    // this list gives the lock number, so changing its order would hand an unlocked lock to
    // another tool.
    return {.keyFormat = lockedSceneKeys(LockedScene::HairSalon).keyFormat,
            .lockedItems = {0, 3, 5, 7, 9, 11}};
}

// The wobbling copy of the selected tool stands right of the head; in landscape the portrait
// place would be above the top edge, so it moves down into the frame.
const LPPoint kUseItemPlace{Vec2{840, 520}, Vec2{684, 795}};

} // namespace

hairSalon::hairSalon()
    : LockableScene({.level = 6, .touchDelay = 2.0f, .touchScope = TouchScope::Listener}, salonLocks()) {
    expose("currentTool", panel.tools.currentTool);
    expose("panelPage", panel.pages.pager.page);
    expose("hairColorNo", hairColorNo);
    expose("activeTool", activeToolNumber);
    expose("bubbleFrontCount", bubbleFront.count);
    expose("bubbleBackCount", bubbleBack.count);
    expose("dropFrontCount", dropFront.count);
    expose("dropBackCount", dropBack.count);
    expose("eyesBlinking", eyesBlinking);
    exposeWetStrands();
}

void hairSalon::exposeWetStrands() {
    wetNames_.reserve(kFrontStrands + kBackStrands); // the names stay where they are
    for (int i = 0; i < kFrontStrands; ++i) {
        wetNames_.push_back(memberName("frontHairWet", i));
        expose(wetNames_.back().c_str(), frontHairWet[size_t(i)]);
    }
    for (int i = 0; i < kBackStrands; ++i) {
        wetNames_.push_back(memberName("backHairWet", i));
        expose(wetNames_.back().c_str(), backHairWet[size_t(i)]);
    }
}

bool hairSalon::init() {
    if (!initScene()) return false;
    showAdOnNext = true;

    addBackground("SV_bg.png");
    useItemSprite = named(createSprite(this, "Next.png", kUseItemPlace.get(), 100, 0, 0), "useItemSprite");

    createStage();
    createCharacter();
    strandPage.load();
    setHair();
    setHairStyle();
    brio::TextureCache::instance().get("HV_LipsOpen.png"); // loaded now, not when the blower starts

    // One pool after the other, so that entries of one texture follow each other in drawing order.
    bubbleFront.create(stage, "bubble.png", kFrontZ, {0.5f, 0.5f}, "bubbleFront", false);
    bubbleBack.create(stage, "bubble.png", kBackZ, {0.5f, 0.5f}, "bubbleBack", false);
    dropFront.create(stage, "Drop.png", kFrontZ, {0.5f, 1.0f}, "dropFront", true);
    dropBack.create(stage, "Drop.png", kBackZ, {0.5f, 1.0f}, "dropBack", true);
    // What comes and goes while a tool works has a node of its own at its z-order, so that adding
    // it leaves the layer's thousands of children in their order: the cut-off pieces, after the
    // strands and pools of their side, and the floating shampoo bubbles.
    auto addPieces = [this](int z, const char* name) {
        brio::Ptr<PieceHolder> pieces = PieceHolder::create(fallingPieces);
        pieces->setName(name);
        stage->addChild(pieces, z);
        return pieces.get();
    };
    backPieces = addPieces(kBackZ, "backPieces");
    frontPieces = addPieces(kFrontZ, "frontPieces");
    floatingBubbles = addHolder(this, kFloatingBubbleZ, "floatingBubbles");

    createPanel();

    towel = named(createSprite(this, "SV_UseTowel.png", kParkingPosition, kTowelZ, 1, 1), "towel");
    towel->setVisible(false);
    showerParticle = addParticle("shower_view1_particle.plist", "showerParticle");
    showerParticle->setRotation(-45);
    steamParticle = addParticle("DryerParticle.plist", "steamParticle");
    steamParticle->setRotation(-90);
    blowerParticle = addParticle("DryerParticle.plist", "blowerParticle");
    blowerParticle->setGravity({-1000, 0});
    blowerParticle->setPosVar({0, 100});
    sparkleParticle = addParticle("ToolCompleteParticle.plist", "sparkleParticle");
    sparkleParticle->setScale(0.5f);
    for (auto set : {&brio::ParticleSystem::setStartColor, &brio::ParticleSystem::setStartColorVar,
                     &brio::ParticleSystem::setEndColor, &brio::ParticleSystem::setEndColorVar})
        (sparkleParticle->*set)({1, 1, 1, 1});
    sparkleParticle->setTotalParticles(150);
    addNavigationButtons(1.0f); // Next is there from the start: the salon has no end
    scheduleTouchRegister();
    scheduleUpdate();
    return true;
}

brio::ParticleSystem* hairSalon::addParticle(const char* file, const char* name) {
    brio::Ptr<brio::ParticleSystem> particle = brio::ParticleSystem::create(file);
    particle->setName(name);
    addChild(particle, 9);
    particle->stop();
    return particle.get();
}

void hairSalon::createCharacter() {
    brio::Ptr<brio::Layer> layer = brio::Layer::create();
    characterLayer = named(layer.get(), "characterLayer");
    stage->addChild(characterLayer, kCharacterZ);
    for (const Part& part : kCharacter) {
        const int index = int(characterParts.size());
        characterParts.emplace_back(named(createSprite(characterLayer, part.image, part.position, 0, 1, 1),
                                          memberName("characterParts", index)));
    }
    eyeRestPosition = characterParts[kEyeballs]->position();
    startEyeBlink();
}

void hairSalon::setHair() {
    auto build = [this](std::span<const StrandRow> rows, int z, const char* name, SpriteList& list) {
        for (const StrandRow& row : rows) {
            brio::Sprite* strand = addStrandSprite(stage, row.root, z, StrandStyle::Straight);
            strand->setName(memberName(name, int(list.size())));
            strand->setAnchorPoint(kStrandAnchor);
            strand->setTag(int(StrandStyle::Straight));
            strand->setColor(kNaturalHairColour);
            list.emplace_back(strand);
        }
    };
    build(frontHairTable(), kFrontZ, "frontHair", frontHair);
    build(backHairTable(), kBackZ, "backHair", backHair);
}

// Gives the existing strands the look of their table rows, without making new ones. It pairs them
// by index and stops at the shorter of list and table.
void hairSalon::setHairStyle() {
    auto apply = [this](std::span<const StrandRow> rows, SpriteList& list) {
        for (size_t i = 0; i < list.size() && i < rows.size(); ++i) {
            brio::Sprite* strand = list[i].get();
            const StrandRow& row = rows[i];
            strand->setRotation(row.rotation);
            strand->setScale(row.scaleX, row.scaleY);
            strand->setOpacity(row.opacity);
            strand->setColor(row.colour);
            setStrandStyle(strand, row.tag);
        }
    };
    apply(frontHairTable(), frontHair);
    apply(backHairTable(), backHair);
}

brio::Node* hairSalon::addHolder(brio::Node* parent, int z, const char* name) {
    brio::Ptr<brio::Node> holder = brio::Node::create();
    holder->setName(name);
    parent->addChild(holder, z);
    return holder.get();
}

void hairSalon::createStage() {
    stage = addHolder(this, kStageZ, "stage");
    if (!isLandscape()) return;
    stage->setScale(kLandscapeStage.scale);
    stage->setPosition(kLandscapeStage.to - kLandscapeStage.from * kLandscapeStage.scale);
}

void hairSalon::trackTouch() {
    hairPoint = convertPoint(this, stage, touchPoint);
}

// The sprite starts without a texture and gets its picture from strandPage, which must be loaded
// by then. The tag is not set here, so a caller that needs the style recorded sets it as well.
brio::Sprite* hairSalon::addStrandSprite(brio::Node* parent, Vec2 at, int z, StrandStyle style) {
    brio::Ptr<brio::Sprite> sprite = brio::Sprite::createWithTexture(nullptr);
    parent->addChild(sprite, z);
    sprite->setPosition(at);
    strandPage.show(sprite.get(), style, kRestingFrame);
    return sprite.get();
}

// Tag and picture change together, so the tag can be read as the style of the strand. The strand
// also goes back to its resting frame.
void hairSalon::setStrandStyle(brio::Sprite* strand, StrandStyle style) {
    strand->setTag(int(style));
    strandPage.show(strand, style, kRestingFrame);
}

std::array<hairSalon::Side, 2> hairSalon::sides() {
    return {Side{frontHair, frontHairWet, bubbleFront, dropFront},
            Side{backHair, backHairWet, bubbleBack, dropBack}};
}

void hairSalon::createPanel() {
    std::vector<ToolEntry> tools;
    for (const SalonItem& item : kItems)
        tools.push_back({item.image, Vec2{itemX(item.x), itemY()}, ""});
    // The arrows come between the panel and the items, so that the arrows and the lock badges
    // (both of the buttons' page) do not each break the run of the items' page.
    panel.build(*this, panelLayout(), tools, pageArrows(), salonPages(), kAppear);
    panel.pages.onShow = [this] { clearForPage(); };

    for (int i = 0; i < panel.tools.size(); ++i) {
        brio::Sprite* item = panel.tools.item(i);
        item->setAnchorPoint({0.5f, 0});
        item->setScale(0);
        if (i >= kFirstBottle) dressBottle(item, i);
    }
    // A locked tool's name stays in sight: its badge sits on the top of the item, clear of the
    // name along the item's bottom edge.
    for (size_t n = 0; n < lockRules().lockedItems.size(); ++n) {
        brio::Sprite* item = panel.tools.item(lockRules().lockedItems[n]);
        addToolLock(item, int(n) + 1);
        brio::Sprite* badge = lockBadge(int(n) + 1);
        badge->setPosition(
            {item->contentSize().width / 2, item->contentSize().height - badge->contentSize().height / 2});
    }

    panel.showPage(0);
}

void hairSalon::clearForPage() {
    for (Side side : sides()) {
        for (StrandPool* pool : {&side.bubbles, &side.drops})
            for (int k = pool->count - 1; k >= 0; --k) {
                side.wet[size_t(pool->strandOf(k))] = false;
                pool->remove(k);
            }
    }
    hairColorNo = kNoHairColour;
    panel.tools.currentTool = kNoTool;
    for (auto& item : panel.tools.panelItems)
        item->setPositionY(itemY());
    useItemSprite->setScale(0);
}

void hairSalon::settleItems() {
    panel.settle();
    for (auto& item : panel.tools.panelItems)
        item->setPositionY(itemY());
}

void hairSalon::dressBottle(brio::Sprite* bottle, int item) {
    // The bottle shows its dye; the cap and the label keep their own colours, and each label names
    // its own colour.
    const brio::Size size = bottle->contentSize();
    const Vec2 centre{size.width / 2, size.height / 2};
    named(createSprite(bottle, "HV_Color_bottle_cap.png", centre, 0, 1, 1), "cap");
    bottle->setColor(hairColour(colourOfItem(item)));
    named(createSprite(bottle, labelOfColour(colourOfItem(item)), centre + Vec2{-3, 5}, 0, 1, 1), "label");
}

void hairSalon::setUseItemShow(int item) {
    brio::Sprite* shown = useItemSprite;
    brio::Sprite* source = panel.tools.item(item);
    shown->stopAllActions();
    shown->removeAllChildren();
    shown->setImage(kItems[item].image);
    shown->setRotation(kItems[item].useRotation);
    shown->setScale(1);
    shown->setColor(source->color());
    // A bottle's copy beside the head wears its cap and label too, so the chosen colour reads.
    if (item >= kFirstBottle) dressBottle(shown, item);
    shown->runAction(forever(sequence({rotateBy(0.33f, -5), rotateBy(0.66f, 10), rotateBy(0.33f, -5)})));
}

bool hairSalon::onTouchesBegan(brio::Touch*, brio::Event*) {
    trackTouch();
    if (handleMenuAndNext()) return true;

    if (panel.turnAt(touchPoint)) return true;

    if (const int item = panel.tools.itemAt(touchPoint); item != kNoTool) {
        playPickUpSound();
        if (offerVideoForLock(getToolNo(0, item))) return false;
        // The jump of the item chosen before stops; a page's grow that was still running ends at
        // full size rather than half way.
        settleItems();
        panel.tools.item(item)->runAction(forever(jumpBy(0.5f, {0, 0}, 10, 1)));
        setUseItemShow(item);
        panel.tools.currentTool = item;
        return true;
    }

    if (panel.tools.currentTool != kNoTool && !panel.tools.bottomPanel->boundingBox().contains(touchPoint)) {
        rubSounds.reset(); // the next rub sound may start at once
        startTool(panel.tools.currentTool);
    }
    if (activeTool == Tool::Comb) catchCombedStrands();
    return true;
}

void hairSalon::startTool(int item) {
    const SalonItem& entry = kItems[item];
    switch (entry.face) {
    case Face::Unchanged:
        break;
    case Face::StillLipsEyesShut:
        lipAction(Lips::Still);
        stopEyeBlink(false);
        break;
    case Face::FlutterEyesShut:
        lipAction(Lips::Tremble);
        stopEyeBlink(false);
        break;
    case Face::EyesShut:
        stopEyeBlink(false);
        break;
    }

    auto restart = [this](brio::ParticleSystem* particle) {
        particle->setPosition(touchPoint);
        particle->start();
    };
    switch (entry.effect) {
    case Effect::None:
        break;
    case Effect::Shower:
        restart(showerParticle);
        break;
    case Effect::Steam:
        restart(steamParticle);
        break;
    case Effect::DryingBlower:
        removeAllDrops();
        restart(blowerParticle);
        break;
    case Effect::Blower:
        restart(blowerParticle);
        break;
    case Effect::Sparkle:
        sparkleParticle->setDuration(-1);
        restart(sparkleParticle);
        break;
    }
    if (entry.loop) loopSFX(entry.loop);
    if (entry.tool == Tool::Colour) hairColorNo = colourOfItem(item);
    setActiveTool(entry.tool);
}

// The one place where the active tool changes. Clearing blowerAimed here means that each start of
// the blower begins without an earlier aim.
void hairSalon::setActiveTool(HairTool tool) {
    activeTool = tool;
    activeToolNumber = int(tool);
    blowerAimed = false;
}

void hairSalon::onTouchesMoved(brio::Touch*, brio::Event*) {
    trackTouch();
    characterParts[kEyeballs]->setPosition(eyeRestPosition - (eyeRestPosition - hairPoint) * 0.05f);
    followTool();
}

void hairSalon::followTool() {
    auto rub = [this](const char* sound, float interval) { rubSounds.play(sound, interval); };
    auto sparkle = [this] { sparkleParticle->setPosition(touchPoint); };
    switch (activeTool) {
    case Tool::None:
        break;
    case Tool::Shampoo: {
        brio::Sprite* bubble =
            named(createSprite(floatingBubbles, "bubble.png", touchPoint, 0, 1, 1), "floatingBubble");
        bubble->setScale(0.3f + 0.2f * brio::random01());
        const float e = 1 + brio::random01();
        auto drift = [] { return Vec2{-50 + 100 * brio::random01(), -50 + 100 * brio::random01()}; };
        std::vector<brio::Ptr<brio::Action>> moves;
        for (float share : {0.4f, 0.3f, 0.2f, 0.1f})
            moves.push_back(moveBy(e * share, drift()));
        bubble->runAction(sequence({spawn({scaleTo(e, 0), sequence(std::move(moves))}), removeSelf()}));
        rub("cream put.mp3", rubInterval::kSoap);
        break;
    }
    case Tool::Shower:
        showerParticle->setPosition(touchPoint);
        break;
    case Tool::Towel:
        towel->setPosition(touchPoint);
        towel->setVisible(true);
        rub("towel RUB.mp3", rubInterval::kHairTowel);
        break;
    case Tool::Steamer:
        steamParticle->setPosition(touchPoint);
        break;
    case Tool::Blower:
        blowerParticle->setPosition(touchPoint);
        break;
    case Tool::Scissor:
        rub("scissor cut.mp3", kScissorRub);
        break;
    case Tool::Trimmer:
        break; // its sound loops from the start
    case Tool::Razor:
        rub("razer.mp3", kRazorRub);
        break;
    case Tool::Grower:
        sparkle();
        rub("cream put.mp3", rubInterval::kSoap);
        break;
    case Tool::Comb:
        sparkle();
        rub("towel RUB.mp3", rubInterval::kHairTowel);
        break;
    case Tool::Curler:
    case Tool::Straightener:
    case Tool::SoftCurler:
        sparkle();
        rub("flour pour.mp3", kStylerRub);
        break;
    case Tool::Colour:
        sparkle();
        rub("Sparkle9.mp3", kDyeRub);
        break;
    }
}

void hairSalon::onTouchesEnded(brio::Touch*, brio::Event*) {
    trackTouch();
    characterParts[kEyeballs]->setPosition(eyeRestPosition);
    playSFX(""); // the looped tool sound stops
    startEyeBlink();
    characterParts[kLips]->stopAllActions();
    for (brio::ParticleSystem* particle : {showerParticle, steamParticle, blowerParticle, sparkleParticle})
        particle->stop();
    towel->setPosition(kParkingPosition);
    towel->setVisible(false); // parked and not drawn
    setActiveTool(Tool::None);
    combFront.clear();
    combBack.clear();
}

void hairSalon::update(float dt) {
    fallingPieces.step(dt); // before the tool's frame: a piece cut now starts falling on the next one
    switch (activeTool) {
    case Tool::None:
        break;
    case Tool::Towel:
        towelFrame();
        break;
    case Tool::Shampoo:
        shampooFrame();
        break;
    case Tool::Shower:
        showerFrame();
        break;
    case Tool::Comb:
        combFrame();
        break;
    case Tool::Blower:
        blowerFrame();
        break;
    case Tool::Grower:
        growerFrame();
        break;
    case Tool::Scissor:
    case Tool::Trimmer:
    case Tool::Razor:
        cutFrame(activeTool);
        break;
    case Tool::Straightener:
        styleFrame(StrandStyle::Straight);
        break;
    case Tool::Curler:
        styleFrame(StrandStyle::Curl);
        break;
    case Tool::SoftCurler:
        styleFrame(StrandStyle::SoftCurl);
        break;
    case Tool::Colour:
        colourFrame();
        break;
    case Tool::Steamer:
        steamerFrame();
        break;
    }
}

// ---- face reactions ------------------------------------------------------------------------------

// The open eyes are the eyeballs; the closed lids cover the rest of the eyes when they show.
void hairSalon::startEyeBlink() {
    if (eyesBlinking) return;
    eyesBlinking = true;
    ::startEyeBlink(characterParts[kEyeballs].get(), characterParts[kClosedEyes].get());
}

void hairSalon::stopEyeBlink(bool open) {
    if (!eyesBlinking) return;
    eyesBlinking = false;
    ::stopEyeBlink(characterParts[kEyeballs].get(), characterParts[kClosedEyes].get(), open);
}

void hairSalon::lipAction(Lips lips) {
    brio::Sprite* mouth = characterParts[kLips].get();
    mouth->stopAllActions();
    if (lips == Lips::Tremble)
        mouth->runAction(forever(animate({"HV_LipsOpen.png", "SV_Character14.png"}, 0.01f)));
}
