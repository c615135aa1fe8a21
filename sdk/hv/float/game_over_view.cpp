// The minors' stop notice.
#include "sdk/hv/float/game_over_view.h"

#include "platform/ui/label.h"

namespace hv {

namespace ui = platform::ui;

// Builds the whole notice in its constructor: a faintly darkened layer with a centred 300 by 300
// white card that holds a title and a red text. It adds no button and no handler, so nothing here
// dismisses it.
HVGameOverView::HVGameOverView(ui::AppServices& services, const ui::Rect& frame) : View(frame) {
    setAccessibilityId(std::string(kId));
    setBackgroundColor({0, 0, 0, 0.2});
    auto card = ui::makeView<ui::View>(ui::Rect{{0, 0}, {300, 300}});
    card->setCenter({frame.size.width / 2, frame.size.height / 2});
    card->setBackgroundColor(ui::Color::white());
    card->setCornerRadius(8);
    card->setClipsToBounds(true);

    auto title = std::make_shared<ui::Label>();
    title->setAccessibilityId("hv.gameOver.title");
    title->setFont(services.systemFontName(), 18);
    title->setTextColor(ui::Color::black());
    title->setText(kTitle);
    title->sizeToFit(services.fonts());
    const ui::Size size = title->bounds().size;
    // The size is read only after font and text are set and fitted. Half the card's width, 150,
    // less half the title's centres it: a 100-point title starts at x 100.
    title->setFrame({{150 - size.width / 2, 15}, size});
    card->addSubview(title);

    auto text = ui::makeView<ui::Label>(ui::Rect{{25, 100}, {250, 100}});
    text->setAccessibilityId("hv.gameOver.text");
    text->setNumberOfLines(0);
    text->setAlignment(ui::TextAlignment::Center);
    text->setFont(services.systemFontName(), 16);
    text->setTextColor({1, 0, 0, 1});
    text->setText(kText);
    card->addSubview(text);
    addSubview(card);
}

}  // namespace hv
