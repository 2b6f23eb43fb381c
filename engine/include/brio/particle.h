// Particle systems: loaded from a ".plist" description (the key-value format particle designers
// write) or from a built-in preset, adjustable in code, drawn as one batch of quads.
#pragma once

#include "brio/node.h"

#include <string>
#include <vector>

namespace brio {

struct ParticleConfig {
    enum Mode { Gravity = 0, Radius = 1 } mode = Gravity;
    int totalParticles = 100;
    float duration = -1;     // -1 = emit forever
    float emissionRate = 10; // particles a second; 0 = totalParticles / life
    float life = 1, lifeVar = 0;
    float angle = 90, angleVar = 0;
    float startSize = 10, startSizeVar = 0, endSize = -1, endSizeVar = 0; // endSize -1 = start size
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVar{}, endColor{1, 1, 1, 0}, endColorVar{};
    Vec2 posVar;
    Vec2 sourcePosition;
    // gravity mode
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    // radius mode
    float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    BlendFunc blend = BlendFunc::alpha();
    std::string textureFile;
    // Parses a ".plist" (XML property list). false when unreadable; fields not given keep defaults.
    bool loadPlist(const std::string& path);
};

class ParticleSystem : public Node {
  public:
    // A missing or damaged description is logged once and gives a system that emits nothing.
    static Ptr<ParticleSystem> create(const std::string& plistName);
    static Ptr<ParticleSystem> createWithConfig(const ParticleConfig& c);
    // The built-in "sun": a warm, additive glow of short-lived particles rising from a point.
    static Ptr<ParticleSystem> createSun(int totalParticles = 350);
    const char* className() const override { return "ParticleSystem"; }

    ParticleConfig& config() { return cfg_; }
    void setTotalParticles(int n);
    void setDuration(float d) { cfg_.duration = d; }
    void setLife(float l) { cfg_.life = l; }
    void setLifeVar(float v) { cfg_.lifeVar = v; }
    void setPosVar(Vec2 v) { cfg_.posVar = v; }
    void setStartSpinVar(float v) { cfg_.startSpinVar = v; }
    void setEndSpinVar(float v) { cfg_.endSpinVar = v; }
    void setStartColor(Color4F c) { cfg_.startColor = c; }
    void setStartColorVar(Color4F c) { cfg_.startColorVar = c; }
    void setEndColor(Color4F c) { cfg_.endColor = c; }
    void setEndColorVar(Color4F c) { cfg_.endColorVar = c; }
    void setEmissionRate(float r) { cfg_.emissionRate = r; }
    void setGravity(Vec2 g) { cfg_.gravity = g; }
    void setSpeed(float s) { cfg_.speed = s; }
    void setTexture(Texture* t) { tex_ = t; }
    bool setTextureImage(const std::string& imageName);
    Texture* texture() const { return tex_.get(); }
    void setBlendFunc(BlendFunc b) { cfg_.blend = b; }
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }

    void start(); // resets and emits
    void stop();  // stops emitting; live particles finish
    void reset(); // removes live particles and starts over
    bool isActive() const { return active_; }
    int particleCount() const { return int(particles_.size()); }
    // Emitted particles move with the node (Grouped) or stay where they were born (Free).
    enum class PositionType { Free, Relative, Grouped };
    void setPositionType(PositionType t) { posType_ = t; }

    void update(float dt) override;
    void draw(Renderer& r, const Affine& nodeToTarget) override;
    void onEnter() override;

    ParticleSystem();

  private:
    struct Particle {
        Vec2 pos, startPos, dir;
        Color4F color, deltaColor;
        float size, deltaSize, rotation, deltaRotation, timeToLive, radialAccel, tangentialAccel;
        float angle, degreesPerSecond, radius, deltaRadius;
    };
    void emit();
    ParticleConfig cfg_;
    Ptr<Texture> tex_;
    std::vector<Particle> particles_;
    float emitCounter_ = 0, elapsed_ = 0;
    bool active_ = true, autoRemove_ = false;
    PositionType posType_ = PositionType::Free;
};

} // namespace brio
