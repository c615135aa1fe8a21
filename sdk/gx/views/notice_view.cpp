// The notice panel.
#include "sdk/gx/views/notice_view.h"

#include "sdk/gx/core/notice_request.h"

#include "platform/foundation/value_text.h"
#include "platform/ui/blur_view.h"

#include <algorithm>

namespace gx {
namespace {

using platform::ui::Color;
using platform::ui::Rect;

const Color kNoticeRed = Color::rgb(246, 71, 32);
constexpr const char* kLinkPlaceholder = "wenzilianjie://";
// The body is set in the system font; only text that must shrink to fit takes the narrower face.
constexpr const char* kBodyFont = "PingFang SC";
constexpr const char* kShrinkFont = "Helvetica Neue";

bool isWebAddress(std::string_view url) { return url.starts_with("http://") || url.starts_with("https://"); }

std::string textAt(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return platform::textOfValue(found == object.end() ? nullptr : &*found);
}

}  // namespace

JHGXNoticeView::JHGXNoticeView(platform::FontLibrary& fonts, platform::UrlFetcher* fetcher,
                               const platform::ui::Screen& screen, OpenUrl openUrl, Log log)
    : fonts_(fonts),
      side_(std::min(screen.bounds.size.width, screen.bounds.size.height)),
      openUrl_(std::move(openUrl)),
      log_(std::move(log)) {
    setAccessibilityId("gx.notice");
    setBackgroundColor(Color::white());
    setCornerRadius(12);
    // The title bar's red follows the card's rounded corners.
    setClipsToBounds(true);
    const double W = side_ - 30, H = W - 60;

    // The bar runs to the card's right edge (the card is 10 wider than W), where a bar W wide
    // stopped short and left a white notch beside the red.
    titleView_ = platform::ui::makeView<platform::ui::Label>({0, 0, side_ - 20, 44});
    titleView_->setBackgroundColor(kNoticeRed);
    titleView_->setStyle({.fontName = "PingFang SC", .fontSize = 20, .bold = true, .color = Color::white(),
                          .alignment = platform::ui::TextAlignment::Center});
    titleView_->setAccessibilityId("gx.notice.title");
    addSubview(titleView_);

    auto content = platform::ui::makeView<platform::ui::View>({0, 45, W, H - 90});
    content->setBackgroundColor(Color::white());
    addSubview(content);
    textView_ = platform::ui::makeView<platform::ui::TextView>({20, 0, W - 40, H - 90});
    textView_->setEditable(false);
    textView_->setTextColor(Color::black());
    textView_->setHidden(true);
    textView_->setAccessibilityId("gx.notice.text");
    textView_->shouldInteractWithUrl = [this](platform::ui::TextView&, const std::string&, platform::ui::TextRange) {
        open(contentUrl_);
        return false;
    };
    content->addSubview(textView_);
    webView_ = std::make_shared<platform::ui::WebView>(fonts, fetcher);
    webView_->setFrame(content->bounds());
    webView_->setBackgroundColor(Color::white());
    webView_->setAccessibilityId("gx.notice.web");
    webView_->addScriptMessageHandler("eventComplete", [this](platform::ui::WebView&, const platform::ui::ScriptMessage& m) {
        onScriptMessage(m.body);
    });
    content->addSubview(webView_);

    auto separator = platform::ui::makeView<platform::ui::View>({0, H - 45, W, 1});
    separator->setBackgroundColor(Color::rgb(241, 241, 241));
    addSubview(separator);
    auto sure = platform::ui::makeView<platform::ui::Button>({0, H - 44, W, 44});
    sure->setBackgroundColor(Color::white());
    sure->setTitle("知道了");
    sure->setFont("PingFang SC", 18);
    sure->setTitleColor(kNoticeRed);
    sure->setAccessibilityId("gx.notice.sure");
    sure->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { sureBtnClick(); });
    addSubview(sure);
}

void JHGXNoticeView::show(platform::ui::View& host) {
    auto cover = platform::ui::makeCover(host.bounds(), Color{0, 0, 0, 0.5}, 0.5);
    cover->setAccessibilityId("gx.notice.cover");
    host.addSubview(cover);
    coverView_ = cover;
    const Rect area = host.bounds();
    const double width = side_ - 20, height = side_ - 80;
    setFrame({area.origin.x + (area.size.width - width) / 2, area.origin.y + (area.size.height - height) / 2, width,
              height});
    host.addSubview(shared_from_this());
    applyContent();
}

void JHGXNoticeView::sureBtnClick() {
    if (const auto cover = coverView_.lock()) cover->removeFromSuperview();
    removeFromSuperview();
}

void JHGXNoticeView::showText(const std::string& text) {
    textView_->setHidden(false);
    webView_->setHidden(true);
    titleView_->setText(notice_title);
    platform::ui::TextAttributes body;
    body.fontName = kBodyFont;
    body.fontSize = 18;
    body.color = Color::black();
    body.paragraph = platform::ui::ParagraphStyle{.lineSpacing = 5};
    textView_->setAttributedText(platform::ui::AttributedString(text, body));
    if (textView_->frame().size.height > textView_->contentSize(fonts_).height) contentSizeToFit();
}

void JHGXNoticeView::applyContent() {
    if (notice_type == "1") {
        showText(notice_content);
        return;
    }
    if (notice_type == "2") {
        textView_->setHidden(true);
        webView_->setHidden(false);
        titleView_->setText(notice_title);
        platform::UrlRequest request;
        request.url = notice_url;
        webView_->loadRequest(std::move(request));
        return;
    }
    const auto parsed = dictionaryWithJsonString(notice_content, log_);
    if (!parsed) {
        showText("");
        return;
    }
    const std::string content = textAt(*parsed, "content");
    contentStr_ = textAt(*parsed, "url_content");
    contentUrl_ = textAt(*parsed, "url");
    showText(content);
    platform::ui::AttributedString text = textView_->attributedText();
    const std::u16string needle = platform::ui::AttributedString(contentStr_).text();
    const std::size_t at = needle.empty() ? std::u16string::npos : text.text().find(needle);
    if (at != std::u16string::npos) {
        platform::ui::TextAttributes link;
        link.link = kLinkPlaceholder;
        text.addAttributes(link, {at, needle.size()});
    }
    textView_->setAttributedText(std::move(text));
    textView_->linkColor = kNoticeRed;
    textView_->scrollEnabled = false;
    textView_->selectable = false;
}

void JHGXNoticeView::contentSizeToFit() {
    platform::ui::TextView& view = *textView_;
    if (view.attributedText().empty()) return;
    const double fh = view.frame().size.height;
    double ch = view.contentSize(fonts_).height;
    if (ch <= fh) {
        view.setContentInset({(fh - ch) / 2, 0, 0, 0});
        return;
    }
    view.setContentInset({});
    platform::ui::AttributedString text = view.attributedText();
    for (double size = 18; ch > fh && size >= kNoticeMinFontSize; --size) {
        platform::ui::TextAttributes font;
        font.fontName = kShrinkFont;
        font.fontSize = size;
        text.addAttributes(font, {0, text.length()});
        view.setAttributedText(text);
        ch = view.contentSize(fonts_).height;
    }
    view.scrollEnabled = true;
}

void JHGXNoticeView::open(const std::string& url) const {
    if (!isWebAddress(url)) {
        if (log_) log_("notice: not opening a link that is not a web address");
        return;
    }
    if (openUrl_) openUrl_(url);
}

void JHGXNoticeView::onScriptMessage(const nlohmann::json& body) const {
    const std::string text = body.is_string() ? body.get<std::string>() : body.dump();
    const auto message = dictionaryWithJsonString(text, log_);
    if (!message) return;
    const std::string action = textAt(*message, "action");
    const auto found = message->find("data");
    const std::string dataText =
        found == message->end() ? std::string() : found->is_string() ? found->get<std::string>() : found->dump();
    const auto data = dictionaryWithJsonString(dataText, log_);
    if (action != "openurl" || !data) return;
    open(textAt(*data, "link"));
}

}  // namespace gx
