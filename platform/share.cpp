/*
 * Finds the share sheet through the scene's service lookup.
 */
#include "platform/share.h"

#include "platform/scene.h"

ShareSheet* ShareSheet::Of(const Scene& scene) { return scene.Service<ShareSheet>(); }
