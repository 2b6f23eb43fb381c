/*
 * Draws the running scene into an off-screen target and saves it as a PNG, undoing the scene's
 * vertical scale only for the drawing.
 */
#include "scenekit/SceneCapture.h"

#include "scenekit/Helpers.h"

#include <brio/director.h>
#include <brio/render_target.h>

std::string captureRunningScene() {
    auto& director = brio::Director::instance();
    const brio::Size size = designSize();
    brio::Ptr<brio::RenderTarget> target = brio::RenderTarget::create(int(size.width), int(size.height));
    // Leaves before the scene's scale is touched, so nothing needs restoring.
    if (!target) return "";
    target->setPosition(screenCenter());
    brio::Scene* scene = director.runningScene();
    const float scaleY = scene ? scene->scaleY() : 1.0f;
    if (scene) scene->setScaleY(1.0f);
    if (brio::Renderer* renderer = director.renderer()) renderer->flush();
    target->begin();
    // With no running scene nothing is drawn, but the file is still saved and its path returned.
    if (scene) target->drawNode(scene);
    target->end();
    if (brio::Renderer* renderer = director.renderer()) renderer->flush();
    if (scene) scene->setScaleY(scaleY);

    const std::string path = brio::FileUtils::instance().writablePath() + "imageNameToSave.png";
    target->savePng(path);
    brio::log(brio::LogLevel::Debug, "share", path);
    return path;
}
