// Pages playing their elements, the pulse, the two intro animations and the start-up bar.
#include "TestEngine.h"
#include "TestMath.h"
#include "game/ui/PageElements.h"

#include "engine/core/Find.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Log.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiImage.h"
#include "game/ui/ImageFillController.h"
#include "game/ui/PageAnimHandler.h"
#include "game/ui/PingPong.h"
#include "game/ui/VarnixController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kt {
namespace {

using test::HasEntered;
using test::PageElement;

// The tests that load the Pages, Start and StartNoWait scenes by name need this content folder.
EngineOptions StartupOptions() {
    EngineOptions options = test::Options();
    options.contentDir = std::string(KICKTURN_TEST_DATA) + "/startup";
    return options;
}

// The parent is set before the element is added, so that when the element is switched back on it
// already sits in its page.
GameObject* Element(const std::string& name, GameObject* parent) {
    GameObject* object = GameObject::Create(name);
    object->transform().SetParent(&parent->transform(), false);
    test::AddPageElement(*object);
    return object;
}

// Frames of game time, long enough for the elements' entrance (0.5 s) or exit.
void Play(Engine& engine, double seconds) {
    // Sixteenths of a second add up exactly in binary, and the small margin stops a rounded end
    // time from adding a frame: 0.75 s gives 12 frames.
    for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 16.0)
        engine.Frame(1.0 / 16.0);
}

// A page made after its elements, one of them inactive at that moment, one nested.
struct Page {
    GameObject *root = nullptr, *first = nullptr, *hidden = nullptr, *nested = nullptr;
    PageAnimHandler* handler = nullptr;

    explicit Page(const std::string& prefix = "") {
        root = GameObject::Create(prefix + "Page");
        first = Element(prefix + "First", root);
        hidden = Element(prefix + "Hidden", root);
        hidden->SetActive(false);
        // Nested under an element rather than under the root, so the page has to look below its
        // direct children to find it, and destroying the first element removes it too.
        nested = Element(prefix + "Nested", first);
        // Added last, because the handler gathers its elements as it is created; the children must
        // exist, and the hidden one must be off, by then.
        handler = root->AddComponent<PageAnimHandler>();
    }
};

TEST(PageAnimHandler, PlaysOnlyTheElementsActiveWhenItWasCreated) {
    Engine engine{test::Options()};
    Page page;
    EXPECT_TRUE(page.handler->mb_FstTime);
    // No frame has run yet, so the list is filled by the creation itself: the first and the nested
    // element, without the hidden one.
    ASSERT_EQ(page.handler->Tween_Objs.size(), 2u);

    // An element activated after the page was created is not in its list.
    page.hidden->SetActive(true);
    page.handler->Call_TweenIn();
    Play(engine, 0.75);
    EXPECT_TRUE(HasEntered(*page.first));
    EXPECT_TRUE(HasEntered(*page.nested));
    // The element is active by now, but enabling it only put it in its start pose; with no call
    // from the page its scale never reaches 1.
    EXPECT_FALSE(HasEntered(*page.hidden));
    page.handler->Call_TweenOut();
    Play(engine, 0.75);
    EXPECT_FALSE(HasEntered(*page.first));
    EXPECT_FALSE(HasEntered(*page.nested));
    // Nor does showing the page again collect anew.
    page.root->SetActive(false);
    page.root->SetActive(true);
    EXPECT_EQ(page.handler->Tween_Objs.size(), 2u);
}

TEST(PageAnimHandler, SkipsDestroyedElements) {
    Engine engine{test::Options()};
    Page gone("A"), stripped("B");
    // Two kinds of dead entry are tried: here both listed objects go, while on the other page only
    // the component goes and its object stays.
    Destroy(gone.first); // takes its nested child with it
    Destroy(stripped.first->GetComponent<PageElement>());
    engine.Frame(1.0 / 60.0);
    gone.handler->Call_TweenIn();
    stripped.handler->Call_TweenIn();
    Play(engine, 0.75);
    EXPECT_FALSE(HasEntered(*stripped.first));
    // The dead entry comes from the parent, yet the nested element still plays, so one missing
    // element does not end the pass over the list.
    EXPECT_TRUE(HasEntered(*stripped.nested));
}

TEST(PageAnimHandler, CollectsFromSceneDataWhenThePageIsFirstActive) {
    Engine engine{StartupOptions()};
    ASSERT_TRUE(engine.scenes().LoadNow("Pages").ok());
    GameObject* later = nullptr;
    // Passing true includes inactive pages, which is the only way to reach LaterPage; the plain
    // search further down finds the active page.
    for (PageAnimHandler* page : FindObjectsOfType<PageAnimHandler>(true))
        if (page->gameObject().name() == "LaterPage") later = &page->gameObject();
    auto* page = FindObjectOfType<PageAnimHandler>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(later, nullptr);
    page->Call_TweenIn();
    Play(engine, 0.75);
    for (const char* name : {"Shown", "Deep"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(
            HasEntered(*page->gameObject().FindChild(name == std::string("Deep") ? "Group/Deep" : name)));
    }
    EXPECT_EQ(page->Tween_Objs.size(), 2u) << "the inactive element is left out";
    // A page shown for the first time collects then.
    later->SetActive(true);
    // Called straight after activation with no frame between, so the page must have collected its
    // element during SetActive.
    later->GetComponent<PageAnimHandler>()->Call_TweenIn();
    Play(engine, 0.75);
    EXPECT_TRUE(HasEntered(*later->FindChild("Only")));
}

TEST(PingPong, PulsesBetweenTheScaleAndItsFactorsForEver) {
    Engine engine{test::Options()};
    GameObject* object = GameObject::Create("Badge");
    // Unequal axes show that the pulse multiplies the object's own scale: at the peak 2 becomes
    // 2.6 and 1 becomes 1.3, while z stays at 1.
    object->transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    auto* pulse = object->AddComponent<PingPong>();
    pulse->effectType = 21; // linear, so the middle shows
    struct Row {
        double at;       // seconds after the first frame
        glm::vec3 scale; // expected
    };
    engine.Frame(0.0); // Start
    double now = 0.0;
    for (const Row& row :
         {Row{0.15, {2.3f, 1.15f, 1.0f}}, Row{0.3, {2.6f, 1.3f, 1.0f}}, Row{0.45, {2.3f, 1.15f, 1.0f}},
          Row{0.6, {2.0f, 1.0f, 1.0f}}, Row{0.9, {2.6f, 1.3f, 1.0f}}, Row{6.0, {2.0f, 1.0f, 1.0f}}}) {
        SCOPED_TRACE(row.at);
        // The clock is not reset between rows, so they must be in ascending order. One pass takes
        // 0.3 s, so 0.9 s is the second peak and 6.0 s ends the tenth full pulse.
        while (now < row.at - 1e-9) {
            engine.Frame(0.05);
            now += 0.05;
        }
        test::ExpectNear(object->transform().localScale(), row.scale, 1e-3f);
    }
}

// Runs an engine in frames of 0.05 s up to a given time. It only moves forward, so the rows of a
// test must ascend.
struct VarnixWorld {
    Engine engine{test::Options()};
    double now = 0.0;
    void RunTo(double t) {
        while (now < t - 1e-9) {
            engine.Frame(0.05);
            now += 0.05;
        }
    }
};

TEST(VarnixController, TextsComeForwardAlongLocalZOneAfterTheOther) {
    VarnixWorld w;
    GameObject* intro = GameObject::Create("Intro");
    Transform* texts[2];
    for (Transform*& t : texts) {
        t = &GameObject::Create("Text")->transform();
        t->SetParent(&intro->transform(), false);
        t->SetLocalPosition({1.0f, 2.0f, 0.5f});
    }
    auto* varnix = intro->AddComponent<VarnixController>();
    // Both the texts and their start positions are set before the first frame, from which the row
    // times are counted.
    varnix->txt = {texts[0], texts[1]};
    w.engine.Frame(0.0);
    struct Row {
        double at;
        float z0, z1; // expected local z of the two texts; NAN: past the end, overshooting
    };
    for (const Row& row :
         {Row{1.2, 0.5f, 0.5f}, Row{2.0, NAN, 0.5f}, Row{2.8, -0.2f, NAN}, Row{3.0, -0.2f, -0.2f}}) {
        SCOPED_TRACE(row.at);
        w.RunTo(row.at);
        const float z[2] = {texts[0]->localPosition().z, texts[1]->localPosition().z};
        const float want[2] = {row.z0, row.z1};
        for (int i = 0; i < 2; ++i) {
            // NAN equals nothing, itself included, so it needs isnan. The texts travel from 0.5
            // down to -0.2, so a value below -0.2 is past the end.
            if (std::isnan(want[i]))
                EXPECT_LT(z[i], -0.2f) << "text " << i << " overshoots its end with the back-out ease";
            else
                EXPECT_NEAR(z[i], want[i], 1e-4f) << "text " << i;
        }
        EXPECT_FLOAT_EQ(texts[0]->localPosition().x, 1.0f);
    }
}

TEST(VarnixController, PulseVariantBlinksThePictureAndScalesItToOne) {
    VarnixWorld w;
    GameObject* logo = GameObject::Create("Logo");
    logo->transform().SetLocalScale(glm::vec3(0.2f));
    auto* picture = logo->AddComponent<UiImage>();
    picture->color = {1.0f, 0.5f, 0.0f, 0.0f};
    GameObject* intro = GameObject::Create("Intro");
    auto* varnix = intro->AddComponent<VarnixController>();
    varnix->justAnimate = true;
    varnix->objectToAnimate = logo;
    w.engine.Frame(0.0);
    struct Row {
        double at;
        float alpha, scale;
    };
    // Passes of 0.3 s: forward to 1, back to 0, ...; the scale waits 1 s, then 0.5 s quadratic out.
    for (const Row& row :
         {Row{0.15, 0.5f, 0.2f}, Row{0.3, 1.0f, 0.2f}, Row{0.6, 0.0f, 0.2f}, Row{0.9, 1.0f, 0.2f},
          Row{1.35, 0.5f, 0.2f + 0.8f * 0.91f}, Row{1.5, 1.0f, 1.0f}, Row{4.05, 0.5f, 1.0f}}) {
        SCOPED_TRACE(row.at);
        w.RunTo(row.at);
        // 1.35 s is 4.5 passes, halfway through a forward one, and 4.05 s is 13.5 passes, halfway
        // through a backward one; both give 0.5.
        EXPECT_NEAR(picture->color.a, row.alpha, 1e-3f);
        EXPECT_FLOAT_EQ(picture->color.r, 1.0f);
        // At 1.35 s the scaling is 0.35 s into its 0.5 s, or 0.7 of the way: 1 - 0.3 * 0.3 = 0.91,
        // so the scale is 0.2 + 0.8 * 0.91 = 0.928.
        EXPECT_NEAR(logo->transform().localScale().x, row.scale, 1e-3f);
    }
}

// Keeps the info lines written while it is installed.
class Lines final : public LogSink {
public:
    // The level is ignored, so lines of every level are kept. The text is copied because a view
    // does not own its characters.
    void Write(LogLevel, std::string_view text) override { lines.emplace_back(text); }
    // Counts whole lines equal to the text, not lines that merely contain it.
    long Count(std::string_view text) const { return std::count(lines.begin(), lines.end(), text); }
    std::vector<std::string> lines;
};

// Ties a log sink to the life of one engine. The sink is removed in the destructor's body, which
// runs before the engine member is destroyed.
struct StartupWorld {
    Engine engine;
    std::shared_ptr<Lines> log = std::make_shared<Lines>();
    double now = 0.0;

    StartupWorld() : engine(StartupOptions()) { Log::AddSink(log); }
    ~StartupWorld() { Log::RemoveSink(log.get()); }
    void Frame(double dt = 1.0 / 16.0) { // binary-exact steps, shorter than the longest frame step
        engine.Frame(dt);
        now += dt;
    }
    int scene() const { return SceneManager::GetActiveSceneBuildIndex(); }
    // Inactive bars are included because a bar switches its own object off once it has finished.
    std::vector<ImageFillController*> bars() const { return FindObjectsOfType<ImageFillController>(true); }
};

TEST(ImageFillController, FillsOverTwoSecondsThenLoadsBuildIndexTwoOnce) {
    StartupWorld w;
    ASSERT_TRUE(w.engine.scenes().LoadNow("Start").ok());
    ImageFillController* bar = w.bars().at(0);
    // The slider belongs to the start scene: the load of build index 2 destroys it.
    const Ref<Slider> slider = bar->fillSlider;
    ASSERT_NE(slider.Get(), nullptr);
    EXPECT_TRUE(bar->isFilling);
    EXPECT_EQ(slider.Get()->value, 0.0f);
    struct Row {
        double at;
        float value;
        int scene; // active build index after that frame
    };
    // The value is time over 2 s: 1.9375 s is frame 31 and gives 0.96875. Frame 32 fills the bar
    // and also changes the scene.
    for (const Row& row :
         {Row{0.5, 0.25f, 0}, Row{1.0, 0.5f, 0}, Row{1.9375, 0.96875f, 0}, Row{2.0, 1.0f, 2}}) {
        SCOPED_TRACE(row.at);
        while (w.now < row.at - 1e-9)
            w.Frame();
        // On the last row the slider has gone with its scene, so the full value cannot be read and
        // only the scene is checked.
        if (const Slider* s = slider.Get())
            EXPECT_FLOAT_EQ(s->value, row.value);
        else
            EXPECT_EQ(row.scene, 2) << "the bar's slider is gone before the start scene is left";
        EXPECT_EQ(w.scene(), row.scene);
    }
    EXPECT_FALSE(bar->isFilling);
    // Hidden but persistent: the bar outlives the scene change, which is why its pointer can still
    // be used here and compared again at the end.
    EXPECT_FALSE(bar->gameObject().activeSelf());
    EXPECT_TRUE(bar->gameObject().isPersistent());
    EXPECT_EQ(w.log->Count("SHOW OPEN"), 1);

    // "Back To Menu": the start scene again passes straight on, with no second bar or advert.
    SceneManager::LoadScene(0);
    // The first frame brings in the start scene and the next one leaves it, without the two
    // seconds of filling.
    w.Frame();
    EXPECT_EQ(w.scene(), 0);
    EXPECT_EQ(FindObjectOfType<Slider>(), nullptr) << "the second bar is never shown";
    w.Frame();
    EXPECT_EQ(w.scene(), 2);
    w.Frame();
    EXPECT_EQ(w.bars().size(), 1u) << "only the first bar survives loads";
    EXPECT_EQ(w.bars().at(0), bar);
    EXPECT_EQ(w.log->Count("SHOW OPEN"), 1);
}

TEST(ImageFillController, NoFillingTimeFillsInTheFirstFrame) {
    StartupWorld w;
    ASSERT_TRUE(w.engine.scenes().LoadNow("StartNoWait").ok());
    // One frame of a sixtieth of a second has to be enough to fill, log the line and change the
    // scene.
    w.Frame(1.0 / 60.0);
    EXPECT_EQ(w.scene(), 2);
    EXPECT_EQ(w.log->Count("SHOW OPEN"), 1);
}

TEST(ImageFillController, EachEngineRunsItsOwnStartUp) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        StartupWorld w;
        ASSERT_TRUE(w.engine.scenes().LoadNow("Start").ok());
        EXPECT_TRUE(w.bars().at(0)->isFilling);
        // If the record of a finished start-up outlived its engine, the second run would pass
        // straight on instead of filling.
        EXPECT_FALSE(w.bars().at(0)->passesOn());
    }
}

} // namespace
} // namespace kt
