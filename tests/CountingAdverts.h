// An advertising layer for tests: installed for the life of the object, it counts the adverts asked for.
#pragma once

#include "engine/services/AdvertLayer.h"

namespace kt::test {

class CountingAdverts final : public AdvertLayer {
public:
    CountingAdverts() { Install(this); }
    ~CountingAdverts() override { Install(nullptr); }
    CountingAdverts(const CountingAdverts&) = delete;
    CountingAdverts& operator=(const CountingAdverts&) = delete;

    void ShowInterstitial() override { ++interstitials; }
    void ShowAppOpen() override { ++appOpens; }

    int interstitials = 0;
    int appOpens = 0;
};

} // namespace kt::test
