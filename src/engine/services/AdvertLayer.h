// The advertising layer: an optional single instance that shows full-screen adverts.
//
// None is installed in this game, so every caller first asks for the instance and skips the advert
// when there is none; nothing waits for an advert. A build that carries adverts installs its layer once
// at start-up (tests install one to see the calls). The instance is not owned here.
#pragma once

namespace kt {

class AdvertLayer {
public:
    virtual ~AdvertLayer() = default;
    // Between two pages of play (a level's result, a level's start).
    virtual void ShowInterstitial() = 0;
    // When the game comes to the front at start-up.
    virtual void ShowAppOpen() = 0;

    // The installed layer, or nullptr.
    static AdvertLayer* Instance() { return installed_; }
    // Installs `layer` (nullptr removes it).
    static void Install(AdvertLayer* layer) { installed_ = layer; }

private:
    static inline AdvertLayer* installed_ = nullptr;
};

} // namespace kt
