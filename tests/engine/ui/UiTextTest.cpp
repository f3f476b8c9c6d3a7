// Texts: rich-text runs, preferred sizes, when they are rendered, missing fonts, and boxes that fit
// their text.
#include "engine/ui/UiTestWorld.h"

#include "engine/services/Log.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Fonts.h"
#include "engine/ui/Text.h"

namespace kt {
namespace {

using test::ExpectNear2;
using test::UiWorld;

// Checks rich-text parsing on its own, then drives text components in a headless world. The parser
// test compares whole lists of runs, built with the helper here, and needs no engine. The
// component tests set a label's fields and then either ask for a preferred size, which follows the
// new fields without another frame, or draw a frame first and read back the quads, the rendered
// texture or the log. The best-fit tests make a smaller world of their own, where one canvas unit
// is less than half a pixel.
TextRun StyledRun(std::string text, bool bold = false, bool italic = false,
                  std::optional<Color> color = std::nullopt) {
    return {std::move(text), bold, italic, color};
}

TEST(UiRichText, TagsSplitTheTextIntoStyledRuns) {
    // The 80 in the markup is hexadecimal for 128, so the expected alpha is 128 / 255, about
    // 0.502, and not 0.5.
    const Color red = Color::Red, halfRed{1, 0, 0, 128 / 255.0f};
    struct Case {
        const char* markup;
        std::vector<TextRun> runs;
    };
    // A closing tag brings back the style around it: in the nested colours "c" is red again after
    // the blue "b". Unknown tags, bad colour values and a closing tag that was never opened stay
    // in the text as written, and an empty string gives no run at all.
    const Case cases[] = {
        {"plain", {StyledRun("plain")}},
        {"a<b>b</b>c", {StyledRun("a"), StyledRun("b", true), StyledRun("c")}},
        {"<i>x<b>y</b></i>", {StyledRun("x", false, true), StyledRun("y", true, true)}},
        {"<color=#FF000080>r</color>g", {StyledRun("r", false, false, halfRed), StyledRun("g")}},
        {"<b><color=red>x</color></b>y", {StyledRun("x", true, false, red), StyledRun("y")}},
        {"<color=#FF0000>a<color=#0000FF>b</color>c",
         {StyledRun("a", false, false, red), StyledRun("b", false, false, Color::Blue),
          StyledRun("c", false, false, red)}},
        {"<b>open to the end", {StyledRun("open to the end", true)}},
        {"<u>x</u></b>", {StyledRun("<u>x</u></b>")}},
        {"<color=#XYZ>x</color>", {StyledRun("<color=#XYZ>x</color>")}},
        {"1 < 2 <b>and</b> 3 > 2", {StyledRun("1 < 2 "), StyledRun("and", true), StyledRun(" 3 > 2")}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(ParseRichText(c.markup), c.runs);
    }
    // With the second argument false the tags are ordinary characters, in one unstyled run.
    EXPECT_EQ(ParseRichText("a<b>b</b>", false), (std::vector<TextRun>{StyledRun("a<b>b</b>")}));
}

// Google Test constructs the fixture anew for each test, so render counts and quads start from an
// empty canvas.
class UiText : public ::testing::Test {
protected:
    // The box is wide enough by default to keep the short strings here on one line. Nothing is
    // rendered until the test runs a frame.
    Text* Label(const std::string& s, glm::vec2 size = {1000, 200}) {
        Text* t = w.Element("Label", {.size = size})->gameObject().AddComponent<Text>();
        t->text = s;
        return t;
    }
    UiWorld w;
};

TEST_F(UiText, PreferredSizeGrowsWithContentStyleSizeAndWrapping) {
    Text* t = Label("Hi");
    w.Frame();
    // `line` is the height of one line at the default size, the unit for the height checks further
    // down.
    const float hi = t->preferredWidth(), line = t->preferredHeight();
    EXPECT_GT(hi, 10.0f);
    EXPECT_GT(line, 30.0f); // a 36-unit font's line
    t->text = "Hi there";
    EXPECT_GT(t->preferredWidth(), hi * 2);
    const float plain = t->preferredWidth();
    t->text = "<b>Hi there</b>";
    EXPECT_GT(t->preferredWidth(), plain);
    t->text = "Hi there";
    t->fontSize = 72.0f;
    EXPECT_NEAR(t->preferredWidth(), plain * 2, plain * 0.1f);
    // Back to the size at which `line` was measured; at 72 the heights below would no longer
    // compare with it.
    t->fontSize = 36.0f;

    t->text = "one\ntwo";
    EXPECT_NEAR(t->preferredHeight(), 2 * line, 1.0f);
    // Wrapped at the rectangle's width: words move to new lines, the widest line is no wider.
    t->text = "the quick brown fox jumps over the lazy dog again and again";
    // More than three line heights means at least four lines at a width of 200, while 5000 holds
    // the whole sentence on one.
    EXPECT_GT(t->PreferredHeightFor(200.0f), 3 * line);
    EXPECT_NEAR(t->PreferredHeightFor(5000.0f), line, 1.0f);
    // Without wrapping the width passed in has no effect: the same 200 now gives a single line.
    t->wordWrap = false;
    EXPECT_NEAR(t->PreferredHeightFor(200.0f), line, 1.0f);
}

TEST_F(UiText, RendersOnlyWhenWhatItShowsChanges) {
    Text* t = Label("Score 10");
    t->alignment = TextAnchor::MiddleCenter;
    w.Frame();
    // The second frame changes nothing, so the count below must still be 1.
    w.Frame();
    ASSERT_EQ(w.Quads().size(), 1u);
    EXPECT_EQ(t->renderCount(), 1);
    const Texture* texture = t->renderedTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(w.Quads()[0].texture, texture);
    // Centred in its rectangle, the texture's size in pixels at 1920 x 1080.
    const UiQuad& q = w.Quads()[0];
    // Corners 0 and 2 are diagonally opposite, so their mean is the quad's centre: half of 1920 x
    // 1080.
    ExpectNear2((q.corners[0] + q.corners[2]) * 0.5f, {960, 540}, 1.0f);
    EXPECT_NEAR(q.corners[2].x - q.corners[0].x, static_cast<float>(texture->width()), 1e-3f);
    const int narrow = texture->width();

    t->color = {1, 0.5f, 0, 0.25f}; // colour and alpha are the quad's
    // Scaling stretches the quad and leaves the texture alone, so it costs no new render.
    t->transform().SetLocalScale({2, 2, 1});
    w.Frame();
    EXPECT_EQ(t->renderCount(), 1);
    EXPECT_FLOAT_EQ(w.Quads()[0].color.a, 0.25f);

    t->text = "Score 10000";
    w.Frame();
    EXPECT_EQ(t->renderCount(), 2);
    EXPECT_GT(t->renderedTexture()->width(), narrow);
    // The text is the same, but its size in pixels follows the canvas scale, so this alone brings
    // the count from 2 to 3.
    w.engine.Service<Renderer>().SetDrawableSize({1280, 720}); // a new canvas scale
    w.Frame();
    EXPECT_EQ(t->renderCount(), 3);

    t->text = "";
    w.Frame();
    EXPECT_TRUE(w.Quads().empty());
}

TEST_F(UiText, RunColoursAreBakedAndBoldIsHeavier) {
    Text* t = Label("<color=#00FF00>g</color>");
    w.Frame();
    // A run's colour is in the texels themselves, unlike the component's colour, which goes on the
    // quad. Only fully opaque pixels are judged, which leaves out the soft edges of the glyph.
    const Image& green = t->renderedTexture()->image();
    bool sawGreen = false;
    for (int y = 0; y < green.height; ++y)
        for (int x = 0; x < green.width; ++x)
            if (const uint8_t* p = green.pixel(x, y); p[3] == 255)
                sawGreen = sawGreen || (p[0] == 0 && p[1] == 255);
    EXPECT_TRUE(sawGreen);

    // Adds up the alpha bytes, every fourth one from index 3, as a measure of how much the glyphs
    // cover. The frame has to come before the texture is read, or the sum would be of the previous
    // text.
    const auto ink = [&](const std::string& s) {
        t->text = s;
        w.Frame();
        long sum = 0;
        const Image& image = t->renderedTexture()->image();
        for (size_t i = 3; i < image.rgba.size(); i += 4)
            sum += image.rgba[i];
        return sum;
    };
    // Multiplying before dividing keeps the ten percent in whole numbers: 1000 becomes 1100,
    // whereas 11 / 10 alone would be 1.
    EXPECT_GT(ink("<b>Heavy</b>"), ink("Heavy") * 11 / 10);
}

TEST_F(UiText, MissingFamilyWarnsOnceAndFallsBack) {
    ScopedLogCapture log;
    Text* a = Label("still drawn");
    a->font = "No Such Family For Kickturn";
    Text* b = Label("twice");
    b->font = "No Such Family For Kickturn";
    // The second label differs in style, so the single warning expected below is per family and
    // not per label or style.
    b->fontStyle = FontStyle::Bold;
    w.Frame();
    w.Frame();
    int warnings = 0;
    for (const auto& e : log.entries())
        if (e.text.find("'No Such Family For Kickturn'") != std::string::npos) {
            ++warnings;
            EXPECT_EQ(e.level, LogLevel::Warning);
            EXPECT_NE(e.text.find("DejaVu"), std::string::npos) << e.text; // names the font used instead
        }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(w.Quads().size(), 2u);
    EXPECT_GT(a->preferredWidth(), 0.0f);
    EXPECT_FALSE(Fonts::ResolvedFamily("No Such Family For Kickturn").empty());
    EXPECT_EQ(Fonts::ResolvedFamily("DejaVu Sans"), "DejaVu Sans");
}

TEST_F(UiText, BoxesFitTheirTextWithPadding) {
    // A label inside a box: the box is the label's preferred size plus the padding on both sides.
    RectTransform* box = w.Element("Box", {.size = {10, 10}});
    // The fitter sits on the box and measures the child label; the box starts at 10 x 10, so it
    // has to be resized to pass.
    auto* fitter = box->gameObject().AddComponent<ContentSizeFitter>();
    Text* label =
        w.Element("Label", {.size = {400, 100}}, &box->gameObject())->gameObject().AddComponent<Text>();
    label->text = "Kickflip";
    fitter->text = label;
    fitter->padding = {20, 10};
    w.Frame();
    // Padding counts twice on each axis: 2 * 20 = 40 in width and 2 * 10 = 20 in height.
    ExpectNear2(box->size(), {label->preferredWidth() + 40, label->preferredHeight() + 20});

    // A box that is its own text wraps at a fixed width and grows downwards with the lines.
    Text* own = w.Element("Note", {.size = {300, 10}})->gameObject().AddComponent<Text>();
    auto* tall = own->gameObject().AddComponent<ContentSizeFitter>();
    // The width is left at 300 and becomes the wrapping width, so only the height is fitted.
    tall->horizontalFit = ContentSizeFitter::FitMode::Unconstrained;
    own->text = "a longer note that wraps onto several lines of text";
    w.Frame();
    EXPECT_NEAR(own->rectTransform()->size().x, 300.0f, 1e-3f);
    EXPECT_NEAR(own->rectTransform()->size().y, own->PreferredHeightFor(300.0f), 1e-3f);
    // "Kickflip" is one line at the same font size, so this asks for more than two lines.
    EXPECT_GT(own->rectTransform()->size().y, 2 * label->preferredHeight());
}

} // namespace
} // namespace kt

namespace kt {
namespace {

// Shrink to fit at 800 x 600 (a canvas scale of about 0.48, where rounding to whole pixels matters):
// a text too long for its box steps down until its lines fit, a text that fits keeps its size, and a
// box too small even for the smallest size gets the smallest size.
TEST(UiTextBestFit, ShrinksUntilTheLinesFitTheBox) {
    UiWorld w({800, 600});
    struct Case {
        const char* name;
        const char* text;
        glm::vec2 box;
        bool wrap;
        float minSize;
        const char* drawn; // "full", "smaller" or "min"
    };
    const Case cases[] = {
        {"a long German label, one line", "Bildratenbegrenzung einstellen", {300, 56}, false, 10, "smaller"},
        {"wrapped in two lines", "Einstellungen der Bildratenbegrenzung", {300, 120}, true, 10, "smaller"},
        {"short enough", "Musik", {300, 56}, false, 10, "full"},
        {"too small even at the minimum", "Bildratenbegrenzung einstellen", {60, 20}, false, 20, "min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text* t = w.Element(c.name, {.size = c.box})->gameObject().AddComponent<Text>();
        t->text = c.text;
        t->fontSize = 48;
        t->wordWrap = c.wrap;
        t->bestFit = true;
        t->minFontSize = c.minSize;
        w.Frame();
        ASSERT_NE(t->renderedTexture(), nullptr);
        // Boxes are in canvas units and textures in pixels: a box 300 wide is about 144 pixels
        // here.
        const float scale = w.canvas->currentScaleFactor();
        // One pixel is about 2.1 units at this scale, so rounding to the nearest pixel can move a
        // size by about one unit. The margin of 1.5 still counts that as the minimum.
        const std::string drawn = t->drawnFontSize() == 48.0f                       ? "full"
                                  : std::abs(t->drawnFontSize() - c.minSize) < 1.5f ? "min"
                                                                                    : "smaller";
        EXPECT_EQ(drawn, c.drawn) << t->drawnFontSize();
        // At the minimum size the text may overflow its box, so only the other outcomes are
        // measured against it.
        if (drawn != "min") {
            EXPECT_LE(t->renderedTexture()->width(), c.box.x * scale + 0.5f);
            EXPECT_LE(t->renderedTexture()->height(), c.box.y * scale + 0.5f);
        }
        if (drawn == "smaller") {
            // The largest size that fits: one pixel more would not.
            Text* bigger = w.Element("Probe", {.size = c.box})->gameObject().AddComponent<Text>();
            bigger->text = c.text;
            bigger->wordWrap = c.wrap;
            bigger->fontSize = t->drawnFontSize() + 1.0f / scale;
            w.Frame();
            // Overflowing in either direction is enough for the larger size not to fit.
            const bool fits = bigger->renderedTexture()->width() <= c.box.x * scale + 0.5f &&
                              bigger->renderedTexture()->height() <= c.box.y * scale + 0.5f;
            EXPECT_FALSE(fits) << "at " << bigger->fontSize;
            // Removes the probe so that it is not drawn in the cases that follow.
            Destroy(&bigger->gameObject());
        }
    }
}

TEST(UiTextBestFit, FitsAgainWhenTheTextChanges) {
    UiWorld w({800, 600});
    Text* t = w.Element("Label", {.size = {300, 56}})->gameObject().AddComponent<Text>();
    t->fontSize = 48;
    t->wordWrap = false;
    t->bestFit = true;
    t->text = "Musik";
    w.Frame();
    EXPECT_EQ(t->drawnFontSize(), 48.0f);
    t->text = "Bildratenbegrenzung einstellen";
    w.Frame();
    EXPECT_LT(t->drawnFontSize(), 48.0f);
    t->text = "Music";
    w.Frame();
    // Back to the full 48: each fit starts from `fontSize`, not from the size the previous text
    // was shrunk to.
    EXPECT_EQ(t->drawnFontSize(), 48.0f);
}

} // namespace
} // namespace kt
