#pragma once

#include "editor/EditHistory.h"
#include "editor/EditRecorder.h"
#include "ui/EditBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace quorvel::editor {

// The edit box beside another control in a shown window, so that either can hold the focus, with
// the history and the recorder over it; the recorder's reports of edits are kept as a flag, as
// the workspace keeps them.
class RecordingBoxFixture : public ::testing::Test {
protected:
    RecordingBoxFixture() {
        QObject::connect(&recorder_, &EditRecorder::Edited, [this] { edited_ = true; });
        auto* layout = new QVBoxLayout(&window_);
        layout->addWidget(box_.widget());
        layout->addWidget(other_);
        window_.resize(400, 300);
    }

    void SetUp() override {
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    QWidget window_;
    ui::EditBox box_{&window_};
    QLineEdit* other_ = new QLineEdit(&window_);
    EditHistory history_;
    EditRecorder recorder_{box_, history_};
    bool edited_ = false;
};

} // namespace quorvel::editor
