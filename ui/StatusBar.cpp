#include "ui/StatusBar.h"

#include "ui/ByteCodec.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QStatusBar>
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace quorvel::ui {
namespace {

// A pane's text keeps this far from its edges, clear of the line that closes it.
constexpr int kTextInset = 3;

// The three panes side by side at fixed places, as the bar's one item. QStatusBar's layout would
// squeeze fixed-width panes over each other once the window is narrower than their sum; this row
// asks for no width at all, so a narrow window clips the panes on the right instead.
class PaneRow final : public QWidget {
public:
    explicit PaneRow(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    void AddPane(QLabel* pane) {
        panes_.push_back(pane);
        PlacePanes();
        updateGeometry();
    }

    QSize sizeHint() const override { return {PanesWidth(), PaneHeight()}; }
    QSize minimumSizeHint() const override { return {0, PaneHeight()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        PlacePanes();
    }

    // A line at each pane's right edge, so that texts that fill their panes do not run together.
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        for (const QLabel* pane : panes_) {
            const int right = pane->geometry().right();
            painter.drawLine(right, 1, right, height() - 2);
        }
    }

private:
    int PanesWidth() const {
        return std::accumulate(panes_.begin(), panes_.end(), 0,
                               [](int sum, const QLabel* pane) { return sum + pane->width(); });
    }

    int PaneHeight() const {
        int height = 0;
        for (const QLabel* pane : panes_) {
            height = std::max(height, pane->minimumSizeHint().height());
        }
        return height;
    }

    // End to end from the left, each as high as the row.
    void PlacePanes() {
        int left = 0;
        for (QLabel* pane : panes_) {
            pane->setGeometry(left, 0, pane->width(), height());
            left += pane->width();
        }
    }

    std::vector<QLabel*> panes_;
};

} // namespace

StatusBar::StatusBar(QWidget* parent) : QObject(parent), bar_(new QStatusBar(parent)) {
    bar_->setObjectName(QStringLiteral("状态条1"));
    auto* row = new PaneRow(bar_);
    for (std::size_t pane = 0; pane < panes_.size(); ++pane) {
        auto* label = new QLabel(row);
        label->setTextFormat(Qt::PlainText);
        label->setFixedWidth(kPaneWidths[pane]);
        label->setContentsMargins(kTextInset, 0, kTextInset, 0);
        row->AddPane(label);
        panes_[pane] = label;
    }
    bar_->addWidget(row, 1);
}

StatusBar::~StatusBar() {
    delete bar_;
}

QStatusBar* StatusBar::widget() const {
    return bar_;
}

void StatusBar::WritePane(int pane, const Text& text) {
    if (pane < 0 || pane >= static_cast<int>(panes_.size())) {
        return;
    }
    const auto at = static_cast<std::size_t>(pane);
    texts_[at] = text;
    panes_[at]->setText(DecodeForDisplay(text));
}

Text StatusBar::ReadPane(int pane) const {
    if (pane < 0 || pane >= static_cast<int>(panes_.size())) {
        return {};
    }
    return texts_[static_cast<std::size_t>(pane)];
}

} // namespace quorvel::ui
