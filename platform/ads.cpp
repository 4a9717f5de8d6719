/*
 * Holds what ad networks have in common: the scene registration and the listener list. A concrete
 * network calls NotifyReady, NotifyError, NotifyStarted or NotifyFinished, and each sends its
 * event through the shared Notify to the listeners in the order they were added.
 */
#include "platform/ads.h"

#include <algorithm>

#include "platform/scene.h"

const char* ToString(EShowResult result) {
  switch (result) {
    case EShowResult::FAILED:
      return "failed";
    case EShowResult::SKIPPED:
      return "skipped";
    case EShowResult::COMPLETED:
      return "completed";
  }
  return "unknown";
}

void AdNetwork::Register(Scene& scene) {
  registeredOn = &scene;
  scene.SetService<AdNetwork>(this);
}

void AdNetwork::Unregister() {
  // Cleared only while this network is still the registered one, so a replacement registered
  // meanwhile stays in place.
  if (registeredOn && registeredOn->TryService<AdNetwork>() == this)
    registeredOn->SetService<AdNetwork>(nullptr);
  registeredOn = nullptr;
}

void AdNetwork::AddListener(AdListener& listener) {
  // A listener added twice is kept once and so hears each event once.
  if (!IsListening(&listener)) listeners.push_back(&listener);
}

void AdNetwork::RemoveListener(AdListener& listener) { std::erase(listeners, &listener); }

bool AdNetwork::IsListening(const AdListener* listener) const {
  return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

template <class Call>
void AdNetwork::Notify(const Call& call) {
  // Callbacks may change the live list, which would invalidate a loop over it. The check compares
  // pointers only, so a removed listener is not touched; one added meanwhile waits for the next
  // event.
  const std::vector<AdListener*> copy = listeners;
  for (AdListener* listener : copy)
    if (IsListening(listener)) call(*listener);
}

void AdNetwork::NotifyReady(std::string_view placementId) {
  Notify([&](AdListener& l) { l.OnPlacementReady(placementId); });
}
void AdNetwork::NotifyError(std::string_view message) {
  Notify([&](AdListener& l) { l.OnAdError(message); });
}
void AdNetwork::NotifyStarted(std::string_view placementId) {
  Notify([&](AdListener& l) { l.OnVideoStarted(placementId); });
}
void AdNetwork::NotifyFinished(std::string_view placementId, EShowResult result) {
  Notify([&](AdListener& l) { l.OnVideoFinished(placementId, result); });
}
