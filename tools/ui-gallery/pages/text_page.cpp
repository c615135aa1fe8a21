// Attributed text with every run attribute, Chinese text, text fields (placeholder, secure entry,
// marked text), a text view with a link, and an alert with a text field.
#include "tools/ui-gallery/gallery_pages.h"

#include "platform/ui/alert_window.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/pixel_image.h"
#include "platform/ui/text_view.h"

using namespace platform::ui;

namespace gallery {
namespace {

// A small two-colour checker for the pattern fill and the inline picture.
std::shared_ptr<const Image> checker(Color a, Color b) {
    // The buffer starts empty and grows by four bytes per pixel, so the loops must run row by row,
    // left to right, to end with 8 x 8 x 4 = 256 bytes.
    RgbaPixels pixels{8, 8, {}};
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            // Integer division groups pixels into 4 by 4 squares. Pixel (0, 0) gives 0 and takes
            // b; pixel (4, 0) gives 1 and takes a; (4, 4) gives 2 and takes b again.
            const Color& c = (x / 4 + y / 4) % 2 ? a : b;
            // Channels are scaled from 0..1 to bytes, dropping the fraction. The alpha byte is
            // fixed at 255, so the picture is opaque whatever alpha the colours carry.
            pixels.pixels.insert(pixels.pixels.end(), {static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255),
                                                       static_cast<uint8_t>(c.b * 255), 255});
        }
    return imageFromPixels(pixels);
}

// Starting point for a styled run: font, size and colour are set, and callers add the stroke,
// shadow or line they want to the returned copy.
TextAttributes fontAttributes(const char* name, double size, Color color) {
    TextAttributes a;
    a.fontName = name;
    a.fontSize = size;
    a.color = color;
    return a;
}

// Joins one run after another, each with its own attribute set, so an effect given to one run does
// not spread to the next.
AttributedString everyAttribute() {
    TextAttributes stroked = fontAttributes("YouSheBiaoTiHei", 22, Color::white());
    // The sign matters, as in Apple's attributed strings: a negative width strokes the glyphs and
    // fills them too, while the positive width of the next run draws the outline alone.
    stroked.strokeWidth = -4;
    stroked.strokeColor = Color::hex(0x795E18);
    AttributedString text("描边", stroked);
    // Copied from the first run, so the font and stroke colour carry over and only the width
    // changes.
    TextAttributes outlined = stroked;
    outlined.strokeWidth = 3;
    text.append("空心 ", outlined);
    TextAttributes patterned = fontAttributes("YouSheBiaoTiHei", 22, Color::black());
    patterned.patternImageName = "gallery/fontchange";
    patterned.patternImage = checker(Color::hex(0xff9900), Color::hex(0xcc3300));
    patterned.shadow = TextShadow{{0, 2}, 2, Color::hex(0x936833)};
    patterned.strokeWidth = -2;
    patterned.strokeColor = Color::hex(0xBF5E1D);
    text.append("花纹阴影 ", patterned);
    TextAttributes struck = fontAttributes("FZLanTingKanHei-R-GBK", 14, Color::hex(0x999999));
    struck.strikethrough = true;
    text.append("￥60", struck);
    TextAttributes underlined = fontAttributes("FZLanTingKanHei-R-GBK", 14, Color::hex(0x3478f6));
    underlined.underline = true;
    text.append(" 下划线 ", underlined);
    // The inline picture is a run of its own. Its bounds ask for 27 by 16, not the checker's own 8
    // by 8 pixels.
    text.append(AttributedString::attachment(
        {"gallery/icon", checker(Color::hex(0x33aa55), Color::hex(0xffffff)), {0, -5, 27, 16}}));
    TextAttributes shadowed = fontAttributes("FZZhengHeiS-B-GB", 16, Color::rgb(143, 62, 13));
    shadowed.shadow = TextShadow{{0, 1}, 0, Color::rgb(252, 232, 109)};
    text.append(" X1 确 定", shadowed);
    return text;
}

}  // namespace

// Stacks the views from top to bottom, with y holding where the next one starts. Frames are
// relative to the safe-area page, so they need no insets of their own; only the alert goes into a
// separate window.
GalleryPage textPage() {
    return {"text", [](Window& window, GalleryContext& context) {
                // The page keeps to the screen's safe area, clear of a notch and a cutout.
                auto page = makeView<View>(safeArea(context, window));
                window.addSubview(page);
                const double width = page->bounds().size.width;
                const bool landscape = width > page->bounds().size.height;
                // The height of 40 is provisional. The label is measured once its text and
                // unlimited line count are set, then given the height it needs at that width, and
                // y continues 8 points below.
                auto rich = makeView<Label>({16, 20, width - 32, 40});
                rich->setNumberOfLines(0);
                rich->setAttributedText(everyAttribute());
                rich->setFrame({16, 20, width - 32, rich->sizeThatFits(context.fonts, width - 32).height});
                page->addSubview(rich);
                double y = rich->frame().maxY() + 8;

                auto rule = makeView<Label>({16, y, width - 32, 60});
                TextAttributes paragraph;
                paragraph.paragraph = ParagraphStyle{TextAlignment::Left, 2, 15, LineBreakMode::WordWrap};
                AttributedString ruleText("活动规则：每位玩家每天可以领取一次奖励，奖励在次日零点重置。累计充值：128元", paragraph);
                // The range is a start and a length in characters, not bytes: 35 characters come
                // before the amount, and the 4 cover "128元". Any change to the text before it must
                // move the start.
                ruleText.addAttributes(fontAttributes("FZCuYuan-M03S", 12, Color::hex(0xF24242)), {35, 4});
                rule->setFont("FZLanTingKanHei-R-GBK", 12);
                rule->setTextColor(Color::hex(0x55353D));
                rule->setNumberOfLines(0);
                rule->setAttributedText(ruleText);
                // Measured like the label above, at the same width as the frame, so that the
                // wrapped lines fit the height.
                rule->setFrame({16, y, width - 32, rule->sizeThatFits(context.fonts, width - 32).height});
                page->addSubview(rule);
                y = rule->frame().maxY() + 8;

                auto button = makeView<Button>({16, y, 90, 30});
                TextAttributes title = fontAttributes("YouSheBiaoTiHei", 14, Color::white());
                title.strokeWidth = -2;
                title.strokeColor = Color::hex(0x795E18);
                button->setAttributedTitle(AttributedString("领 取", title));
                button->setBackgroundColor(Color::hex(0xf5c542));
                button->setCornerRadius(6);
                page->addSubview(button);
                // The button's 30 points and a gap of 10.
                y += 40;

                // Fields: placeholder, secure entry, marked text being composed.
                const double fieldWidth = landscape ? (width - 48) / 3 : width - 32;
                const char* placeholders[] = {"请输入角色名称", "请输入密码", "请输入验证码"};
                for (int i = 0; i < 3; i++) {
                    // Landscape puts the three fields in one row. For a page 648 wide, each is
                    // (648 - 48) / 3 = 200, at x = 16, 224 and 432, and the last ends 16 points
                    // from the edge. Portrait keeps x fixed and moves y instead.
                    const double x = landscape ? 16 + i * (fieldWidth + 8) : 16;
                    auto field = makeView<TextField>({x, y, fieldWidth, 34});
                    field->setBackgroundColor(Color::hex(0xFAEBD3));
                    field->setCornerRadius(4);
                    field->setLeftPadding(8);
                    field->setFont("FZLanTingKanHei-R-GBK", 14);
                    field->placeholderColor = Color::hex(0x7A5B40);
                    field->setPlaceholder(placeholders[i]);
                    // The comma keeps both calls under the one if. Secure entry is switched on
                    // before the text goes in.
                    if (i == 1) field->setSecureTextEntry(true), field->insertText("secret12");
                    // The first two characters are committed, then "ma" is added as marked text,
                    // the state of an input method still composing.
                    if (i == 2) field->insertText("验证"), field->setMarkedText("ma");
                    page->addSubview(field);
                    if (!landscape) y += 42;
                }
                // The fields share one row in landscape, so y moves on once, after the loop. In
                // portrait it has already moved 42 points, a field and its gap, for each of the
                // three.
                if (landscape) y += 42;

                auto notice = makeView<TextView>({16, y, width - 32, 60});
                notice->setEditable(false);
                notice->setBackgroundColor(Color::white());
                notice->setFont("DejaVu Sans", 15);
                notice->linkColor = Color::rgb(246, 71, 32);
                // Only the middle run carries the link; the text before and after it is appended
                // without one.
                TextAttributes link;
                link.link = "https://example.com/notice";
                AttributedString noticeText("公告：新版本已经上线，详情请看");
                noticeText.append("活动页面", link);
                noticeText.append("。Tap the link to open it.");
                notice->setAttributedText(noticeText);
                page->addSubview(notice);

                // An alert with a text field, drawn in its own window above the page.
                platform::AlertPresenter::Shown alert{1, "添加新小号", "", {"取消", "确认"},
                                                      {platform::AlertButtonStyle::Destructive, platform::AlertButtonStyle::Default},
                                                      {{"名称不能超过8个字符", "小号", false}}};
                // Built against the whole window's bounds, not the safe area, so the panel's
                // position is adjusted afterwards.
                auto alertWindow = makeAlertWindow(alert, window.bounds(), context.fonts, nullptr, {});
                // Low on the screen, so the page's own controls stay in sight under the dimming,
                // yet above the home indicator.
                View& panel = *alertWindow->subviews().front();
                // The safe area's lower edge in the window's coordinates, which the alert window
                // shares because it was made with the same bounds.
                const double bottom = safeArea(context, window).maxY();
                // Keeps x and sets the centre half a panel plus a margin above that edge. With a
                // bottom of 800 and a panel 200 high, portrait gives 800 - 100 - 60 = 640, so the
                // panel ends at 740. Landscape, with less height to spare, leaves just 4 points.
                panel.setCenter({panel.center().x, bottom - panel.bounds().size.height / 2 - (landscape ? 4 : 60)});
                // The alert is added to the window list, not to the page, and only after its panel
                // has been moved.
                context.windows.add(alertWindow);
            }};
}

}  // namespace gallery
