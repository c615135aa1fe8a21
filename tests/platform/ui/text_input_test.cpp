// Text fields and text views: typing, marked text, refused changes, the return key, one first
// responder with the keyboard notifications in order, and link taps reporting their address.
#include "platform/ui/keyboard.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/tree_dump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform::ui;

namespace text_input_test {

// The last group holds the insets in the order top, left, bottom, right. The bottom one, 34 here
// and 21 in landscape, matters most, because the docked keyboard frame is expected to grow by it.
const Screen kPortrait{{0, 0, 375, 667}, 2, Orientation::Portrait, {44, 0, 34, 0}};
const Screen kLandscape{{0, 0, 667, 375}, 2, Orientation::LandscapeRight, {0, 44, 21, 44}};

// One delivered keyboard notification, cut down to what the tests compare. A notification without
// a frame leaves endFrame as JSON null, and one without a duration leaves 0, so a missing key
// shows up as a failed comparison instead of an exception.
struct Posted {
    std::string name;
    nlohmann::json endFrame;
    double duration = 0;
};

// The stage for each test: one key window as large as the screen, a keyboard, and a recorder for
// the keyboard's notifications. The members are built in declaration order and several take
// earlier ones as arguments, so their order below must be kept.
struct InputKit {
    explicit InputKit(const Screen& screen = kPortrait) : windows(screen) {
        window->setBackgroundColor(Color::white());
        windows.add(window);
        windows.makeKey(*window);
        // All six names feed the same vector, so the order of arrival is kept across names as well
        // as within one.
        for (const char* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                                 kKeyboardDidHideNotification, kKeyboardWillChangeFrameNotification,
                                 kKeyboardDidChangeFrameNotification})
            center.addObserver(name, [this](const platform::Notification& n) {
                posted.push_back({n.name, n.userInfo.value(kKeyboardFrameEndKey, nlohmann::json()),
                                  n.userInfo.value(kKeyboardAnimationDurationKey, 0.0)});
            });
    }
    // The notifications delivered since the last call, by name.
    std::vector<std::string> drain() {
        // The loop runs first so that notifications still waiting in it belong to this batch and
        // do not leak into the next.
        loop.runUntilIdle();
        std::vector<std::string> names;
        for (const Posted& p : posted) names.push_back(p.name);
        // Keeps the full records behind the returned names. The next drain replaces them, so
        // checks on frames and durations must come straight after the drain they belong to.
        last = posted;
        posted.clear();
        return names;
    }
    // Builds a view with the kit's one keyboard, which is what makes the views of a test compete
    // for a single first responder. The window starts at the screen's origin, so the frame uses
    // the same coordinates as taps and drags.
    template <typename T>
    std::shared_ptr<T> add(const Rect& frame) {
        auto view = makeView<T>(frame, keyboard);
        window->addSubview(view);
        return view;
    }

    // With a manual clock, nothing depends on real time passing while a test runs.
    platform::RunLoop loop{platform::RunLoop::Clock::Manual};
    platform::NotificationCenter center{loop};
    std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create();
    WindowStack windows;
    // The initializer reads windows.screen(), so windows must be declared above this line, and
    // keyboard, which takes windows, center and fonts, below all three.
    std::shared_ptr<Window> window = std::make_shared<Window>(windows.screen().bounds);
    Keyboard keyboard{windows, center, *fonts};
    std::vector<Posted> posted;
    std::vector<Posted> last;
};

using Names = std::vector<std::string>;
// Both "will" notices come before both "did" notices. The lists are compared as whole vectors, so
// an extra, missing or swapped notice fails the test.
const Names kShow{kKeyboardWillShowNotification, kKeyboardWillChangeFrameNotification, kKeyboardDidShowNotification,
                  kKeyboardDidChangeFrameNotification};
const Names kHide{kKeyboardWillHideNotification, kKeyboardWillChangeFrameNotification, kKeyboardDidHideNotification,
                  kKeyboardDidChangeFrameNotification};

}  // namespace text_input_test

using namespace text_input_test;

TEST(TextInput, KeyboardNotificationOrder) {
    struct Case {
        const char* what;
        Screen screen;
        nlohmann::json shownFrame;
    };
    // The frames are x, y, width, height. In portrait the top is 667 - 216 - 34 = 417 and the
    // height 250; in landscape they are 375 - 162 - 21 = 192 and 183. Top and height add up to the
    // screen height, so the keyboard reaches the bottom edge and covers the inset.
    const Case cases[] = {
        {"portrait", kPortrait, {0, 667 - 216 - 34, 375, 216 + 34}},
        {"landscape", kLandscape, {0, 375 - 162 - 21, 667, 162 + 21}},
    };
    for (const Case& c : cases) {
        InputKit kit(c.screen);
        ASSERT_TRUE(kit.fonts);
        // This field spans y 40 to 70 and the next one 80 to 110, so the tap at (30, 50) can land
        // in this one alone.
        auto name = kit.add<TextField>({20, 40, 200, 30});
        auto password = kit.add<TextField>({20, 80, 200, 30});
        Names events;
        // Raw pointers keep the callbacks from owning the field they are stored in, which would be
        // a reference cycle. The pointer is captured by value because the loop variable changes
        // with each pass.
        for (auto* field : {name.get(), password.get()}) {
            field->didBeginEditing = [&events, field, &name](TextInputView&) { events.push_back(field == name.get() ? "begin name" : "begin password"); };
            field->didEndEditing = [&events, field, &name](TextInputView&) { events.push_back(field == name.get() ? "end name" : "end password"); };
        }

        // Focus in by a tap: will show, then did show, with the docked end frame.
        EXPECT_TRUE(kit.windows.tap({30, 50}));
        EXPECT_TRUE(name->isFirstResponder()) << c.what;
        EXPECT_EQ(kit.drain(), kShow) << c.what;
        for (const Posted& p : kit.last) {
            EXPECT_EQ(p.endFrame, c.shownFrame) << c.what;
            EXPECT_EQ(p.duration, kKeyboardAnimationDuration) << c.what;
        }
        EXPECT_TRUE(kit.keyboard.shown());

        // Moving the focus: the old field ends before the new begins; no hide and no show.
        EXPECT_TRUE(password->becomeFirstResponder());
        // Both fields use the same keyboard at the same height, so handing over the focus has
        // nothing to announce.
        EXPECT_EQ(kit.drain(), Names{}) << c.what;
        EXPECT_FALSE(name->isFirstResponder());
        EXPECT_EQ(kit.keyboard.firstResponder(), password.get());

        // Focus out: will hide, then did hide, the end frame below the screen.
        EXPECT_TRUE(password->resignFirstResponder());
        EXPECT_EQ(kit.drain(), kHide) << c.what;
        EXPECT_EQ(kit.last.front().endFrame[1], c.screen.bounds.size.height) << c.what;
        EXPECT_EQ(kit.keyboard.firstResponder(), nullptr);
        EXPECT_EQ(events, (Names{"begin name", "end name", "begin password", "end password"})) << c.what;

        // A refused begin takes no focus and shows nothing; a custom input view changes the frame.
        name->shouldBeginEditing = [](TextInputView&) { return false; };
        EXPECT_FALSE(name->becomeFirstResponder());
        EXPECT_EQ(kit.drain(), Names{});
        password->becomeFirstResponder();
        // Discards the show at the standard height, so that the next drain holds just what the new
        // height causes.
        kit.drain();
        password->setInputViewHeight(180);
        password->reloadInputViews();
        EXPECT_EQ(kit.drain(), kShow) << "a new height shows again";
        // The custom height replaces the standard one but the bottom inset is still added: 180 +
        // 34 = 214 in portrait, 180 + 21 = 201 in landscape.
        EXPECT_EQ(kit.last.front().endFrame[3], 180 + c.screen.safeInsets.bottom);
        kit.keyboard.endEditing();
        EXPECT_EQ(kit.drain(), kHide);
    }
}

// A field taken off the screen (or dropped) while typed in gives the keyboard up, so the next field
// brings it up again with its notices: pages that ride on the keyboard's top hear of it.
TEST(TextInput, FieldLeavingTheScreenReleasesTheKeyboard) {
    // In the first case the local pointer keeps the field alive off the screen; in the second the
    // test gives up its reference too.
    const std::pair<const char*, bool> cases[] = {{"removed", false}, {"dropped", true}};
    for (const auto& [what, dropped] : cases) {
        InputKit kit;
        ASSERT_TRUE(kit.fonts);
        auto code = kit.add<TextField>({20, 40, 200, 30});
        auto comment = kit.add<TextField>({20, 80, 200, 30});
        ASSERT_TRUE(code->becomeFirstResponder());
        EXPECT_EQ(kit.drain(), kShow) << what;
        // Nothing is drained between here and the next focus, so the hide caused by leaving and
        // the show for the other field arrive in one batch.
        code->removeFromSuperview();
        if (dropped) code.reset();
        EXPECT_TRUE(comment->becomeFirstResponder());
        // Eight names, four for hiding and then four for showing. Had the removed field kept the
        // keyboard, the change would look like a plain move of focus and the batch would be empty.
        Names expected = kHide;
        expected.insert(expected.end(), kShow.begin(), kShow.end());
        EXPECT_EQ(kit.drain(), expected) << what;
        EXPECT_EQ(kit.keyboard.firstResponder(), comment.get()) << what;
    }
}

TEST(TextInput, TypingMarkedTextAndRefusals) {
    InputKit kit;
    ASSERT_TRUE(kit.fonts);
    auto field = kit.add<TextField>({20, 40, 200, 30});
    // These counters run through the whole test and are never reset, which is why the table below
    // gives running totals.
    int changes = 0, asked = 0, notified = 0;
    field->didChange = [&](TextInputView&) { changes++; };
    kit.center.addObserver(kTextFieldTextDidChangeNotification, [&](const platform::Notification& n) {
        EXPECT_EQ(n.object, field.get());
        notified++;
    });
    // Digits are refused, as a name field might.
    field->shouldChangeCharacters = [&](TextInputView&, TextRange, const std::string& text) {
        // Counted before the decision, so refused changes are included.
        asked++;
        return text.find_first_of("0123456789") == std::string::npos;
    };
    ASSERT_TRUE(field->becomeFirstResponder());

    // One action and the state expected after it. Each step starts from the text the previous one
    // left, so rows cannot be reordered or removed without working out the later ones again.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string text;
        // Start and length in UTF-16 units, not bytes: after "ab你" the marked text starts at 3,
        // although those characters take five bytes in UTF-8.
        std::optional<TextRange> marked;
        int changes;  // didChange calls so far
        int asked;    // shouldChangeCharacters calls so far
    };
    // Marked text changes the field without asking the delegate: "n" and "ni" raise changes to 3
    // while asked stays at 2. Inserting "你" replaces the marked "ni" and is asked about.
    // Cancelling counts as a change, and marking then committing "好" counts as two, from 6 to 8,
    // with no question. The emoji is two UTF-16 units, yet one delete removes it with one
    // question. Return alters nothing in a text field.
    const Step steps[] = {
        {"typed", [&] { field->insertText("ab"); }, "ab", std::nullopt, 1, 1},
        {"refused", [&] { field->insertText("7"); }, "ab", std::nullopt, 1, 2},
        {"composing", [&] { field->setMarkedText("n"); }, "abn", TextRange{2, 1}, 2, 2},
        {"composing on", [&] { field->setMarkedText("ni"); }, "abni", TextRange{2, 2}, 3, 2},
        {"chosen", [&] { field->insertText("你"); }, "ab你", std::nullopt, 4, 3},
        {"composing again", [&] { field->setMarkedText("hao"); }, "ab你hao", TextRange{3, 3}, 5, 3},
        {"cancelled", [&] { field->cancelMarkedText(); }, "ab你", std::nullopt, 6, 3},
        {"committed as marked", [&] { field->setMarkedText("好"), field->commitMarkedText(); }, "ab你好", std::nullopt, 8, 3},
        {"emoji", [&] { field->insertText("\xF0\x9F\x98\xA0"); }, "ab你好\xF0\x9F\x98\xA0", std::nullopt, 9, 4},
        {"delete takes both halves", [&] { field->deleteBackward(); }, "ab你好", std::nullopt, 10, 5},
        {"return is no character", [&] { field->pressReturn(); }, "ab你好", std::nullopt, 10, 5},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(field->text(), s.text) << s.what;
        EXPECT_EQ(field->markedRange(), s.marked) << s.what;
        EXPECT_EQ(changes, s.changes) << s.what;
        EXPECT_EQ(asked, s.asked) << s.what;
    }
    // The observer's count is compared after the loop has run, so that notifications still queued
    // are included.
    kit.loop.runUntilIdle();
    EXPECT_EQ(notified, changes);
    const auto dump = dumpTree(*field);
    EXPECT_EQ(dump["kind"], "TextField");
    EXPECT_EQ(dump["text"], "ab你好");
    EXPECT_EQ(dump["firstResponder"], true);
}

TEST(TextInput, ReturnKeyAndSecureEntry) {
    InputKit kit;
    ASSERT_TRUE(kit.fonts);
    auto phone = kit.add<TextField>({20, 40, 200, 30});
    auto code = kit.add<TextField>({20, 80, 200, 30});
    phone->setSecureTextEntry(true);
    phone->returnKeyKind = ReturnKeyKind::Next;
    // With this set, return on an empty field does not reach shouldReturn, which is why the first
    // press below leaves returns at 0.
    phone->enablesReturnKeyAutomatically = true;
    int returns = 0;
    // The focus chain: return on the phone field moves to the code field.
    phone->shouldReturn = [&](TextField& f) {
        returns++;
        // Resigning before the other field begins takes the keyboard down and up again. Calling
        // becomeFirstResponder alone would move the focus without any notice.
        f.resignFirstResponder();
        code->becomeFirstResponder();
        return true;
    };
    phone->becomeFirstResponder();
    phone->pressReturn();
    EXPECT_EQ(returns, 0) << "the return key is off without text";
    phone->insertText("138");
    phone->pressReturn();
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(code->isFirstResponder());
    EXPECT_EQ(phone->text(), "138");
    const auto dump = dumpTree(*phone);
    EXPECT_EQ(dump["secure"], true);
    EXPECT_EQ(dump["text"], "\u2022\u2022\u2022") << "the dump shows dots, not the secret";
    EXPECT_EQ(dump["returnKey"], "next");
    // Nothing was drained earlier in this test, so the batch starts with the show from the phone
    // field's first focus and holds twelve names.
    EXPECT_EQ(kit.drain(), (Names{kShow[0], kShow[1], kShow[2], kShow[3], kHide[0], kHide[1], kHide[2], kHide[3],
                                  kShow[0], kShow[1], kShow[2], kShow[3]}))
        << "resign then become: the keyboard goes down and comes up again";

    // A text view takes a line break unless refused; the comment bar refuses it and sends.
    auto box = kit.add<TextView>({20, 200, 300, 80});
    int sends = 0;
    box->shouldChangeCharacters = [&](TextInputView&, TextRange, const std::string& text) {
        // In a text view, return passes through the same hook as typed text, as a single "\n".
        // Refusing it keeps the text unchanged and lets the hook act as a send key.
        if (text != "\n") return true;
        sends++;
        return false;
    };
    box->becomeFirstResponder();
    box->insertText("第一行");
    box->pressReturn();
    EXPECT_EQ(box->text(), "第一行");
    EXPECT_EQ(sends, 1);
    // With no hook set, changes are accepted, so the next return becomes a line break.
    box->shouldChangeCharacters = nullptr;
    box->pressReturn();
    box->insertText("第二行");
    EXPECT_EQ(box->text(), "第一行\n第二行");
    EXPECT_GT(box->contentSize(*kit.fonts).height, 2 * 17);
}

TEST(TextInput, LinkTapReportsTheAddressOnce) {
    InputKit kit;
    ASSERT_TRUE(kit.fonts);
    auto notice = kit.add<TextView>({0, 0, 300, 100});
    // The view can be neither edited nor selected, and its links must still answer taps.
    notice->setEditable(false);
    notice->selectable = false;
    notice->setFont("DejaVu Sans", 18);
    TextAttributes link;
    link.link = "wenzilianjie://";
    // Four characters come before the link and four are in it, each one UTF-16 unit, which gives
    // the expected range {4, 4}.
    AttributedString text("详情请看");
    text.append("活动页面", link);
    text.append("。");
    notice->setAttributedText(text);
    std::vector<std::pair<std::string, TextRange>> opened;
    notice->shouldInteractWithUrl = [&](TextView&, const std::string& url, TextRange range) {
        opened.emplace_back(url, range);
        return false;
    };
    // Tap positions are measured with the view's own style instead of being fixed numbers, so they
    // follow the width of the glyphs. The text starts after the left inset plus the line fragment
    // padding.
    const double before = measureText(*kit.fonts, "详情请看", notice->style(), {}).width;
    const double linkWidth = measureText(*kit.fonts, "活动页面", notice->style(), {}).width;
    const double x = notice->textContainerInset.left + notice->lineFragmentPadding;
    const double y = notice->textContainerInset.top + 10;

    struct Tap {
        const char* what;
        Point at;
        size_t opened;
    };
    // The opened column is a running total. The tap below the text uses the same x as the one on
    // the link, so a hit test that looked at x alone would fail; the last tap lands 2 points
    // inside the link's left edge.
    const Tap taps[] = {
        {"on the link", {x + before + linkWidth / 2, y}, 1},
        {"before it", {x + before / 2, y}, 1},
        {"below the text", {x + before + linkWidth / 2, 90}, 1},
        {"on it again", {x + before + 2, y}, 2},
    };
    for (const Tap& t : taps) {
        EXPECT_TRUE(kit.windows.tap(t.at)) << t.what;
        EXPECT_EQ(opened.size(), t.opened) << t.what;
    }
    for (const auto& [url, range] : opened) {
        EXPECT_EQ(url, "wenzilianjie://");
        EXPECT_EQ(range, (TextRange{4, 4}));
    }
    EXPECT_FALSE(notice->isFirstResponder()) << "not editable: a tap takes no focus";
    EXPECT_EQ(kit.drain(), Names{});

    // Editable, the same tap edits instead of opening.
    notice->setEditable(true);
    EXPECT_TRUE(kit.windows.tap(taps[0].at));
    // The total stays at 2 although the tap repeats the first row's point, in the middle of the
    // link.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(notice->isFirstResponder());
    EXPECT_EQ(kit.drain(), kShow);
}

TEST(TextInput, ScrollingARangeIntoATextView) {
    InputKit kit;
    ASSERT_TRUE(kit.fonts);
    auto log = kit.add<TextView>({0, 0, 300, 100});
    std::string text;
    for (int i = 0; i < 30; i++) text += "第" + std::to_string(i) + "行\n";
    text += "end";
    log->setText(text);
    // Thirty numbered lines and "end" make 31. The 16 is the part of the content height that is
    // not text lines.
    const double line = (log->contentSize(*kit.fonts).height - 16) / 31;
    ASSERT_GT(line, 10);
    // The largest offset: the content height less the view's height of 100.
    const double most = log->contentSize(*kit.fonts).height - 100;
    const size_t endOfText = toUtf16(text).size();
    // The prefix is converted before it is counted because find returns a byte position, and "第"
    // and "行" take three bytes each but one UTF-16 unit.
    const size_t line20 = toUtf16(text.substr(0, text.find("第20行"))).size();

    struct Case {
        const char* what;
        TextRange range;
        // The offset's expected range: the view moved as little as needed.
        double low, high;
    };
    const Case cases[] = {
        {"the end", {endOfText, 0}, most, most},
        {"the start", {0, 1}, 0, 0},
        {"line 20 from above comes in at the bottom", {line20, 3}, 21 * line + 16 - 100 - 1, 21 * line + 16 - 100 + 1},
        {"already shown: no move", {line20, 3}, 21 * line + 16 - 100 - 1, 21 * line + 16 - 100 + 1},
        {"beyond the text clamps to the end", {endOfText + 50, 9}, most, most},
    };
    for (const Case& c : cases) {
        if (std::string_view(c.what) == "line 20 from above comes in at the bottom") log->setContentOffset({0, 0});
        log->scrollRangeToVisible(*kit.fonts, c.range);
        EXPECT_GE(log->contentOffset().y, c.low) << c.what;
        EXPECT_LE(log->contentOffset().y, c.high) << c.what;
    }
    // From below, line 20 comes in at the top.
    log->setContentOffset({0, most});
    log->scrollRangeToVisible(*kit.fonts, {line20, 3});
    EXPECT_NEAR(log->contentOffset().y, 20 * line, 1);
    EXPECT_EQ(dumpTree(*log)["contentOffset"][1], log->contentOffset().y);
}

// A text taller than its view is read to its end by dragging, as a scroll view is; a link under the
// finger is not opened by the drag, and text that fits or is being edited stays put.
TEST(TextInput, ALongTextViewScrollsUnderADragWithinItsText) {
    InputKit kit;
    ASSERT_TRUE(kit.fonts);
    auto notice = kit.add<TextView>({20, 40, 300, 200});
    notice->setEditable(false);
    notice->selectable = false;
    TextAttributes link;
    link.link = "wenzilianjie://";
    AttributedString text;
    // One line alone, the third, carries the link.
    for (int i = 0; i < 40; i++) text.append("第" + std::to_string(i) + "行公告内容\n", i == 2 ? link : TextAttributes{});
    text.append("END-OF-NOTICE");
    notice->setAttributedText(text);
    int opened = 0;
    notice->shouldInteractWithUrl = [&](TextView&, const std::string&, TextRange) { return ++opened, false; };
    const double most = notice->contentSize(*kit.fonts).height - 200;
    // Guards the rows below: the text must be long enough that the first two drags are not cut
    // short by its end.
    ASSERT_GT(most, 300);

    struct Drag {
        const char* what;
        double dy;
        double low, high;
    };
    // Offsets add up from row to row, and a finger moving up increases them: 0, 120, 240. Then 240
    // - 300 would be -60 and is held at 0, followed by 190 and 380. Expected values are capped at
    // the largest offset, so the last row also holds when the text ends before 380.
    const Drag drags[] = {
        {"up by 120", -120, 120, 120},
        {"up by 120 again", -120, 240, 240},
        {"down past the start stops at the start", 300, 0, 0},
        {"far up stops at the end", -190, 190, 190},
        {"far up again", -190, 380, 380},
    };
    for (const Drag& d : drags) {
        // The view spans y 40 to 240, so upward drags start near its bottom and downward ones near
        // its top. The longer ones end outside it, at 30 or 345, and must still count in full.
        const Point from{170, d.dy < 0 ? 220.0 : 45.0};
        EXPECT_TRUE(kit.windows.drag(from, {from.x, from.y + d.dy}, 6)) << d.what;
        EXPECT_GE(notice->contentOffset().y, std::min(d.low, most) - 0.5) << d.what;
        EXPECT_LE(notice->contentOffset().y, std::min(d.high, most) + 0.5) << d.what;
    }
    // Six drags of 160 points can add up to 960, enough to run into the end from wherever the
    // table stopped.
    for (int i = 0; i < 6; i++) kit.windows.drag({170, 220}, {170, 60}, 6);
    EXPECT_NEAR(notice->contentOffset().y, most, 0.5) << "the end of the text can be reached";
    EXPECT_EQ(opened, 0) << "drags open no link";
    EXPECT_EQ(dumpTree(*notice)["contentOffset"][1], notice->contentOffset().y);

    // Editable, or with its text fitting, a drag moves nothing.
    notice->setContentOffset({0, 0});
    notice->setEditable(true);
    kit.windows.drag({170, 220}, {170, 60}, 6);
    EXPECT_EQ(notice->contentOffset().y, 0) << "editable";
    // Editing is turned off again so that scrollEnabled is the one thing left that can stop the
    // drag.
    notice->setEditable(false);
    notice->scrollEnabled = false;
    kit.windows.drag({170, 220}, {170, 60}, 6);
    EXPECT_EQ(notice->contentOffset().y, 0) << "scrolling off";
    // Scrolling is allowed again, so the short text is what must hold the view still.
    notice->scrollEnabled = true;
    notice->setText("短公告");
    kit.windows.drag({170, 220}, {170, 60}, 6);
    EXPECT_EQ(notice->contentOffset().y, 0) << "fits";
}
