// The comment bar: idle and growing heights, the return and send keys, the keyboard modes and
// the emoji keyboard's place, the lift over the keyboard, the delete key and taps outside.
#include "sdk/hv/community/comment_input_bar.h"

#include "community_kit.h"

#include "sdk/hv/core/page_text.h"

#include "tests/support/screen_check.h"
#include "tests/support/ui_hooks.h"

namespace {

namespace ui = platform::ui;
using hv::HVInputView;
using hv::HVStickerDataManager;
using hv::testing::CommunityKit;

// Drives the comment bar inside a small simulated app: a page in a window, a button lying under
// the bar's reach, and the bar at the page's bottom edge. Each test puts text in or taps, flushes
// pending work and layout, then reads back the bar's frame, its keyboard mode or the list of sent
// texts. The kit collects what the bar hands its delegate and never clears the box, so text that
// stays or goes is the bar's own doing. The expected heights and positions are worked out from the
// measured line height and the keyboard's frame, not written down as fixed pixels.
struct BarKit : CommunityKit {
    double pageHeight;
    std::shared_ptr<ui::View> page;
    std::shared_ptr<ui::Button> below;
    int belowTaps = 0;
    std::shared_ptr<HVInputView> bar;
    std::vector<std::string> sent;

    // With the default 618 high page, a lift measured in the lift test as 49 is what lies below
    // the page: 618 + 49 = 667. Tests that pass another height must expect another lift.
    explicit BarKit(double height = 618, ui::Insets safe = {}, std::string version = "13.0")
        : CommunityKit(safe), pageHeight(height) {
        sdk.vale.setVersion(version);
        page = ui::makeView<ui::View>(ui::Rect{{0, 0}, {kScreenWidth, height}});
        page->setBackgroundColor(ui::Color::white());
        window().addSubview(page);
        below = ui::makeView<ui::Button>(ui::Rect{{20, 100}, {120, 40}});
        below->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++belowTaps; });
        page->addSubview(below);
        bar = std::make_shared<HVInputView>(*services, sdk.vale);
        page->addSubview(bar);
        bar->setBarFrame({{0, height - 44}, {kScreenWidth, 44}});
        // The callback holds a plain pointer to the kit. A bar that outlives its kit may still be
        // destroyed, but it must not send any more.
        bar->delegate.inputViewDidClickSendButton = [this](HVInputView& b) { sent.push_back(b.plainText()); };
        flush();
    }
    // The body runs before the members and the base class are destroyed, so editing ends while the
    // window and the services still exist.
    ~BarKit() { bar->resignFirstResponder(); }
    ui::TextView& text() { return bar->textView(); }
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test runs
    // on. The flush lets the keyboard and the bar's new position settle before frames are read.
    void beginEditing() {
        ASSERT_TRUE(text().becomeFirstResponder());
        flush();
    }
    double line(int n) { return bar->heightWithLine(n); }
    // Both halves are needed: the emoji keyboard is put into the window, not the page, and it may
    // be attached yet hidden.
    bool stickerShown() {
        return bar->stickerKeyboard().superview() == &window() && !bar->stickerKeyboard().hidden();
    }
};

TEST(CommentInputBar, IdleItIs44HighWhateverItHolds) {
    BarKit kit;
    // Six lines are set without making the box first responder. The height follows the text only
    // while editing, so the bar must still answer 44.
    kit.text().setText("第一行\n第二行\n第三行\n第四行\n第五行\n第六行");
    EXPECT_EQ(kit.bar->heightThatFits(), 44);
    EXPECT_TRUE(kit.bar->keepsPreModeTextViewWillEdited());
    // A bar that has never been edited reports kSystem. kIdle comes only after an edit has ended,
    // as the emoji button test shows.
    EXPECT_EQ(kit.bar->keyboardType(), HVInputView::kSystem);
    EXPECT_EQ(kit.text().placeholder(), "请输入评论内容");
    EXPECT_EQ(kit.bar->sendBtn().currentTitle(), "发送");
}

TEST(CommentInputBar, GrowsUpwardsFromOneLineToFourAndStops) {
    BarKit kit;
    kit.beginEditing();
    const double one = kit.line(1);
    // Without a real line height the next check would prove nothing: with 0 for one line, 4 * 0 +
    // 15 would still match.
    ASSERT_GT(one, 10);
    EXPECT_DOUBLE_EQ(kit.line(4), 4 * one + 15);
    kit.text().insertText("好");
    kit.flush();
    // The bar is 25 higher than its text box. With a line of 20 that gives 45 for one line and 95
    // + 25 = 120 at the cap.
    EXPECT_DOUBLE_EQ(kit.bar->frame().size.height, one + 25);
    // Taken after the first growth, when the bar already rides on the keyboard, so the later
    // comparison sees only the growth from one line to four.
    const double bottom = kit.bar->frame().maxY();
    // Far more than four lines of text.
    std::string longText;
    for (int i = 0; i < 200; ++i) longText += "评论";
    kit.text().insertText(longText);
    kit.flush();
    EXPECT_DOUBLE_EQ(kit.bar->frame().size.height, 4 * one + 15 + 25);
    EXPECT_DOUBLE_EQ(kit.bar->frame().maxY(), bottom) << "the bottom edge stays";
    EXPECT_GT(kit.text().contentSize(kit.services->fonts()).height, kit.text().bounds().size.height)
        << "the box scrolls beyond four lines";
}

// Typed as the player does (the box emptied, then the text put in at once), the growing box shows
// the lines up to the caret: scrolled no further than its text and no less than the caret line needs.
TEST(CommentInputBar, TheGrowingBoxShowsTheLinesUpToTheCaret) {
    // Builds text of the given number of characters by cycling through ten numerals. Each takes
    // three bytes in UTF-8, so the offset must step by 3: i = 12 gives 12 % 10 = 2, offset 6, the
    // third numeral. Another step would cut a character in half.
    const auto repeated = [](int count) {
        std::string text;
        const std::string_view digits = "一二三四五六七八九十";
        for (int i = 0; i < count; ++i) text += digits.substr(3 * static_cast<size_t>(i % 10), 3);
        return text;
    };
    struct Case {
        const char* name;
        int characters;
        bool scrolls;
    };
    const Case cases[] = {
        {"two lines", 20, false}, {"three lines", 40, false}, {"four lines", 60, false},
        {"past the four-line cap", 90, true}, {"far past it", 120, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarKit kit;
        kit.beginEditing();
        // Emptying comes first and the whole text follows in one insertion, so the bar goes from
        // one line to its final height in a single step and the scroll offset has to be right
        // after that step.
        kit.text().setText("");
        kit.text().insertText(repeated(c.characters));
        kit.flush();
        ui::TextView& box = kit.text();
        const double content = box.contentSize(kit.services->fonts()).height;
        const double shown = box.bounds().size.height;
        EXPECT_DOUBLE_EQ(shown, kit.bar->frame().size.height - 25) << "the box follows the bar";
        // The half point absorbs rounding in the text measurement. Up to four lines the content
        // fits the box; beyond the cap it must be clearly taller.
        EXPECT_EQ(content > shown + 0.5, c.scrolls) << "content " << content << ", box " << shown;
        // The caret ends the text, so its line ends the content: the box shows the content's end.
        EXPECT_NEAR(box.contentOffset().y, std::max(0.0, content - shown), 0.5)
            << "content " << content << ", box " << shown;
        const auto findings = ui::testing::checkShownScreen(kit.f.app.windows(), kit.services->fonts(),
                                                            kit.services->images());
        // Only findings about views named hv.input count here. Comparing with an empty list makes
        // a failure print the findings themselves.
        EXPECT_EQ(ui::testing::findingsAbout(findings, {"hv.input"}), std::vector<std::string>{});
    }
}

TEST(CommentInputBar, TheReturnKeySendsAndInsertsNoNewline) {
    BarKit kit;
    kit.beginEditing();
    EXPECT_FALSE(kit.text().returnKeyEnabled()) << "disabled while empty";
    kit.text().insertText("你好");
    EXPECT_TRUE(kit.text().returnKeyEnabled());
    kit.text().pressReturn();
    EXPECT_EQ(kit.sent, std::vector<std::string>{"你好"});
    // Sending leaves the text in the box. Whoever receives the send decides about clearing,
    // through clearText, as the comments page does once a post has succeeded.
    EXPECT_EQ(kit.text().text(), "你好");
    // The send button sends whatever there is, also nothing.
    kit.text().setText("");
    kit.bar->sendBtn().sendActions(ui::ControlEvent::TouchUpInside);
    // The extra parentheses are needed because the preprocessor would take the comma between the
    // two strings as separating macro arguments.
    EXPECT_EQ(kit.sent, (std::vector<std::string>{"你好", ""}));
}

TEST(CommentInputBar, TheEmojiButtonWhileIdleOpensTheEmojiKeyboardAtOnceThenTheSystemOne) {
    BarKit kit;
    // The first round starts from kSystem, the second from kIdle, and one tap must lead to the
    // emoji keyboard from either.
    for (int round = 0; round < 2; ++round) {  // before any edit, and after one has ended
        ASSERT_TRUE(kit.tapCentre(kit.bar->emojiBtn()));
        kit.flush();
        EXPECT_TRUE(kit.bar->isFirstResponder()) << round;
        EXPECT_EQ(kit.bar->keyboardType(), HVInputView::kEmoji) << round;
        EXPECT_NE(kit.bar->emojiBtn().currentImageName().find("hv_tab_emoji1.png"), std::string::npos);
        // The text view is given the emoji keyboard's height in place of the system keyboard's.
        // Going back to the system keyboard must take that height away again, which is checked
        // below.
        EXPECT_EQ(kit.text().inputViewHeight(), kit.bar->stickerKeyboard().preferredHeight());
        ASSERT_TRUE(kit.stickerShown()) << round;
        // The emoji keyboard has to cover exactly the place the keyboard service reports, since
        // the bar is lifted by that frame.
        EXPECT_EQ(kit.bar->stickerKeyboard().frame(), kit.services->keyboard().frame()) << round;
        EXPECT_EQ(kit.bar->stickerKeyboard().emojiKeys().size(), 37u);
        // The bar's bottom in page coordinates: for a keyboard 216 high, 618 - 216 + 49 = 451,
        // which is 667 - 216, the keyboard's top on the screen.
        EXPECT_DOUBLE_EQ(kit.bar->frame().maxY(),
                         kit.pageHeight - kit.services->keyboard().frame().size.height + 49)
            << "rides on the keyboard";

        ASSERT_TRUE(kit.tapCentre(kit.bar->emojiBtn()));
        kit.flush();
        EXPECT_EQ(kit.bar->keyboardType(), HVInputView::kSystem) << round;
        EXPECT_NE(kit.bar->emojiBtn().currentImageName().find("hv_tab_emoji0.png"), std::string::npos);
        EXPECT_FALSE(kit.text().inputViewHeight());
        EXPECT_FALSE(kit.stickerShown()) << round;
        // Switching modes must not end editing: the keyboard stays up and only its content
        // changes.
        EXPECT_TRUE(kit.services->keyboard().shown());

        kit.bar->resignFirstResponder();
        kit.flush();
        EXPECT_EQ(kit.bar->keyboardType(), HVInputView::kIdle);
        EXPECT_FALSE(kit.services->keyboard().shown());
        EXPECT_EQ(kit.bar->frame(), ui::Rect(0, kit.pageHeight - 44, CommunityKit::kScreenWidth, 44));
    }
}

TEST(CommentInputBar, TheEmojiKeyboardsKeysTypeDeleteAndSend) {
    BarKit kit;
    // Calling the handler directly opens the emoji keyboard from a fresh bar, without a focused
    // box or a tap on the button.
    kit.bar->toggleKeyboardDidClick();
    kit.flush();
    ASSERT_TRUE(kit.stickerShown());
    auto& keyboard = kit.bar->stickerKeyboard();
    ASSERT_TRUE(kit.tapCentre(*keyboard.emojiKeys()[0]));
    kit.text().insertText("好");
    EXPECT_EQ(kit.bar->plainText(), "\U0001F620好");
    ASSERT_TRUE(kit.tapCentre(keyboard.deleteKey(0)));
    // The first delete takes the character typed last, the second the emoji. That emoji is two
    // UTF-16 units, so a delete by unit would leave half of it behind.
    ASSERT_TRUE(kit.tapCentre(keyboard.deleteKey(0)));
    EXPECT_EQ(kit.bar->plainText(), "") << "the emoji went whole";
    ASSERT_TRUE(kit.tapCentre(*keyboard.emojiKeys()[12]));
    ASSERT_TRUE(kit.tapCentre(keyboard.sendKey()));
    EXPECT_EQ(kit.sent, std::vector<std::string>{"\U0001F618"});
}

TEST(CommentInputBar, AnEmojiRunCarriesItsOwnTextAsBacking) {
    BarKit kit;
    kit.beginEditing();
    kit.text().insertText("ab");
    // Ranges are a start and a length; length 0 is a caret. Here it stands between a and b.
    kit.text().setSelectedRange({1, 0});
    const auto& emoji = HVStickerDataManager::sharedInstance().allEmojis()[3];
    kit.bar->emojiDidTap(&emoji);
    EXPECT_EQ(kit.bar->plainText(), "a" + emoji.image + "b");
    // The caret moves from 1 to 3 because the emoji counts as two UTF-16 units, though it is one
    // character on the screen.
    EXPECT_EQ(kit.text().selectedRange(), (ui::TextRange{3, 0})) << "the caret after the emoji";
    // A null emoji is ignored: neither the text nor the box may change.
    kit.bar->emojiDidTap(nullptr);
    EXPECT_EQ(kit.bar->plainText(), "a" + emoji.image + "b");
}

TEST(CommentInputBar, DeleteTakesWholeEmojiSequences) {
    struct Case {
        const char* name;
        std::string text;
        // Offsets count UTF-16 units. In the first case x is 1 and the thumb and its skin tone are
        // 2 each, so the caret at the end is 5; the flag is two symbols of 2, so 4; the heart and
        // its FE0F are 1 each, so with y the end is 3.
        ui::TextRange selection;
        std::string after;
        ui::TextRange caret;
    } cases[] = {
        {"thumbs-up with a skin tone", "x\U0001F44D\U0001F3FD", {5, 0}, "x", {1, 0}},
        {"a flag", "\U0001F1E8\U0001F1F3", {4, 0}, "", {0, 0}},
        {"a letter", "ab", {2, 0}, "a", {1, 0}},
        {"a base with FE0F", "y\u2764\uFE0F", {3, 0}, "y", {1, 0}},
        {"a selection", "abcd", {1, 2}, "ad", {1, 0}},
        {"at the start", "ab", {0, 0}, "ab", {0, 0}},
    };
    for (const auto& c : cases) {
        BarKit kit;
        kit.beginEditing();
        kit.text().insertText(c.text);
        kit.text().setSelectedRange(c.selection);
        // With a selection only the selected text goes: {1, 2} in abcd removes bc and leaves the
        // caret at 1. At offset 0 nothing stands before the caret, so nothing changes.
        kit.bar->deleteDidTap();
        EXPECT_EQ(kit.text().text(), c.after) << c.name;
        EXPECT_EQ(kit.text().selectedRange(), c.caret) << c.name;
    }
}

TEST(CommentInputBar, RestylingWaitsForTheInputMethod) {
    BarKit kit;
    kit.beginEditing();
    kit.text().insertText("评");
    // Held as a copy, since the text is edited and restyled before it is compared again.
    const auto styled = kit.text().attributedText().runs().front().attributes;
    EXPECT_EQ(styled.paragraph->lineSpacing, 5);
    kit.text().setMarkedText("pinglun");
    // The input method still owns the marked letters. Putting restyled text into the box now would
    // end the composition, so the call has to leave both the mark and the text alone.
    kit.bar->refreshTextUI();
    ASSERT_TRUE(kit.text().markedRange());
    EXPECT_EQ(kit.text().text(), "评pinglun");
    kit.text().commitMarkedText();
    // After the commit nothing is marked and the same call takes effect, giving the composed
    // letters the same paragraph style as the text before them.
    kit.bar->refreshTextUI();
    for (const auto& run : kit.text().attributedText().runs()) EXPECT_EQ(run.attributes.paragraph, styled.paragraph);
}

TEST(CommentInputBar, ATapOutsideWhileTypingEndsEditingAndReachesNothingBelow) {
    BarKit kit;
    ASSERT_TRUE(kit.tapCentre(*kit.below));
    EXPECT_EQ(kit.belowTaps, 1) << "idle, the page takes its own taps";
    kit.beginEditing();
    // The tap counts as delivered although the button gets nothing, so the unchanged counter below
    // is what proves it was kept from the page.
    ASSERT_TRUE(kit.tapCentre(*kit.below));
    kit.flush();
    EXPECT_EQ(kit.belowTaps, 1);
    EXPECT_FALSE(kit.bar->isFirstResponder());
    EXPECT_FALSE(kit.services->keyboard().shown());
    EXPECT_EQ(kit.bar->frame().size.height, 44);
    // A tap inside the bar while typing is the bar's own.
    kit.beginEditing();
    ASSERT_TRUE(kit.tapCentre(kit.bar->sendBtn()));
    // The box is empty here and the button sends all the same, so one empty text is recorded.
    EXPECT_EQ(kit.sent.size(), 1u);
    EXPECT_TRUE(kit.bar->isFirstResponder());
}

TEST(CommentInputBar, TheLiftOverTheKeyboardCountsTheBarBelowThePage) {
    struct Case {
        const char* name;
        double pageHeight;
        ui::Insets safe;
        std::string version;
        // What the screen has below the page: 667 - 618 = 49 and 667 - 584 = 83. The second figure
        // already contains the 34 of the home indicator, which must not be added once more.
        double offset;
    } cases[] = {
        {"a page as high as the screen", CommunityKit::kScreenHeight, {}, "13.0", 0},
        {"above a tab bar", 618, {}, "13.0", 49},
        {"above a tab bar with a home indicator", 584, {44, 0, 34, 0}, "13.0", 83},
        // The keyboard's top is where it is, whatever the system: the bar sits on it.
        {"a home indicator on an old system", 584, {44, 0, 34, 0}, "10.3", 83},
    };
    for (const auto& c : cases) {
        BarKit kit(c.pageHeight, c.safe, c.version);
        kit.beginEditing();
        const double keyboard = kit.services->keyboard().frame().size.height;
        const double h = kit.bar->heightThatFits();
        // With a keyboard of 216 and a bar of 45 over the 618 page, the top is 618 - 216 - 45 + 49
        // = 406. The page starts at the window's origin, so page and window coordinates agree
        // here.
        EXPECT_DOUBLE_EQ(kit.bar->frame().minY(), c.pageHeight - keyboard - h + c.offset) << c.name;
        EXPECT_EQ(kit.bar->bottomBGView().superview(), kit.page.get()) << c.name;
        // While typing, a backing view in the page continues downwards from the bar's bottom edge.
        // It is taken out again when editing ends.
        EXPECT_DOUBLE_EQ(kit.bar->bottomBGView().frame().minY(), kit.bar->frame().maxY()) << c.name;
        kit.bar->resignFirstResponder();
        kit.flush();
        EXPECT_EQ(kit.bar->bottomBGView().superview(), nullptr) << c.name;
        EXPECT_DOUBLE_EQ(kit.bar->frame().size.height, 44) << c.name;
    }
}

// The comments page lies in the strategies tab's clipping page strip, below its buttons: on a
// short screen the keyboard's top comes near or above the page's own top.
TEST(CommentInputBar, WhileTypingTheBarSitsOnTheKeyboardWhereverThePageLies) {
    struct Case {
        const char* name;
        double pageTop;
    } cases[] = {
        {"a page that starts below the top and ends on the screen's bottom", 142},
        {"a page whose top lies below the keyboard's", CommunityKit::kScreenHeight - 150},
    };
    for (const auto& c : cases) {
        BarKit kit;
        // The page always ends on the screen's bottom. In the second case it is only 150 high, so
        // a keyboard taller than that has its top above the page.
        const double height = CommunityKit::kScreenHeight - c.pageTop;
        kit.page->setFrame({{0, c.pageTop}, {CommunityKit::kScreenWidth, height}});
        // A clipping page would hide a bar lifted above its top edge, so this case fails unless
        // the bar can leave the page's bounds while typing.
        kit.page->setClipsToBounds(true);
        kit.bar->setBarFrame({{0, height - 44}, {CommunityKit::kScreenWidth, 44}});
        kit.flush();
        kit.beginEditing();
        kit.text().insertText("同求");
        kit.flush();
        const double keyboardTop = kit.services->keyboard().frame().minY();
        // Measured in window coordinates, because the page no longer starts at the window's origin
        // and the bar's frame alone would not tell where it lies on the screen.
        EXPECT_DOUBLE_EQ(kit.bar->convertRect(kit.bar->bounds(), nullptr).maxY(), keyboardTop) << c.name;
        // Taps go by identifier through all the windows, so they also show that nothing covers the
        // button. The send comes first, while the box still holds just the typed text.
        const auto sent = ui::testing::tapView(kit.f.app.windows(), "hv.input.send");
        EXPECT_TRUE(sent) << c.name << ": " << sent.failure;
        EXPECT_EQ(kit.sent, std::vector<std::string>{"同求"}) << c.name;
        const auto emoji = ui::testing::tapView(kit.f.app.windows(), "hv.input.emoji");
        EXPECT_TRUE(emoji) << c.name << ": " << emoji.failure;
        kit.flush();
        EXPECT_TRUE(kit.stickerShown()) << c.name;
        const auto key = ui::testing::tapView(kit.f.app.windows(), "hv.emoji.key.0");
        EXPECT_TRUE(key) << c.name << ": " << key.failure;

        kit.bar->resignFirstResponder();
        kit.flush();
        EXPECT_EQ(kit.bar->superview(), kit.page.get()) << c.name << ": back on its page";
        // The frame given through setBarFrame must come back, in the page's own coordinates,
        // however far the bar was lifted.
        EXPECT_EQ(kit.bar->frame(), ui::Rect(0, height - 44, CommunityKit::kScreenWidth, 44)) << c.name;
    }
}

TEST(CommentInputBar, ClearingEmptiesTheBoxAndClosesTheKeyboard) {
    BarKit kit;
    kit.beginEditing();
    kit.text().insertText("一段评论");
    // One call does both: it empties the box and gives up first responder, so a caller need not
    // close the keyboard separately.
    kit.bar->clearText();
    kit.flush();
    EXPECT_EQ(kit.text().text(), "");
    EXPECT_FALSE(kit.bar->isFirstResponder());
    EXPECT_FALSE(kit.services->keyboard().shown());
    EXPECT_EQ(kit.bar->frame(), ui::Rect(0, kit.pageHeight - 44, CommunityKit::kScreenWidth, 44));
}

}  // namespace

namespace {

TEST(CommentInputBar, ABarLetGoAfterTheApplicationIsGoneDoesNotTouchItsCentre) {
    // Declared outside the block, so this reference survives the kit that ends with it.
    std::shared_ptr<HVInputView> kept;
    {
        BarKit kit;
        kit.beginEditing();
        kit.bar->resignFirstResponder();
        kit.flush();
        kept = kit.bar;
        // The page holds its subviews, so the bar is taken out of it here. Only the kit's own
        // reference and the kept one remain.
        kit.bar->removeFromSuperview();
    }
    // The whole application, its services and the keyboard's centre went first; the bar goes last
    // (under the sanitizer a touch of the dead centre fails here).
    ASSERT_EQ(kept.use_count(), 1);
    kept.reset();
}

}  // namespace
