// Every page behind the overview's buttons, the history window among them,
// opened, walked control by control with Tab and left by its return
// button, twice over, on the
// simulated line with the controller's process running: an operator's
// round of the station. Each visit ends with the page gone and the overview
// alone on the screen. The window system may activate a page after it is
// hidden (a late answer to the opening); the page is then deleted with the
// focus inside it, and its controls hand the focus on while they go, after
// the page's own part is gone: the sanitized build stops at any handler
// that runs then.

#include "GridPageTest.h"

#include <QPointer>

namespace {

QAbstractButton* ReturnButton(QWidget& page)
{
    for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
        if (button->text().contains(QStringLiteral("返回")))
            return button;
    return nullptr;
}

using PageTour = testsupport::PageFixture;

TEST_F(PageTour, EveryPageOpensWalksAndReturnsAgainAndAgain)
{
    (*line)->setProcessRunning(true);
    forms::CommandButton* ssqx::* const buttons[] = {
        &ssqx::Command14, &ssqx::Command15, &ssqx::Command16, &ssqx::Command21,
        &ssqx::Command22, &ssqx::Command24, &ssqx::Command39, &ssqx::Command40,
        &ssqx::Command29,   // the history window, which unloads the overview
    };
    for (int round = 0; round < 2; ++round) {
        for (forms::CommandButton* ssqx::* button : buttons) {
            SCOPED_TRACE((window->*button)->text().toStdString());
            window->show();
            (window->*button)->click();
            const QWidgetList shown = testsupport::VisibleWindows();
            ASSERT_EQ(shown.size(), 1);
            QPointer<QWidget> page = shown.front();
            ASSERT_NE(page, window);
            ASSERT_TRUE(testsupport::Activate(*page));

            // Once round the page's tab chain, each step a focus change.
            QWidget* first = QApplication::focusWidget();
            for (int step = 0; step < 80; ++step) {
                QWidget* focus = QApplication::focusWidget();
                if (!focus || focus->window() != page || (step > 0 && focus == first))
                    break;
                testsupport::PressKey(focus, Qt::Key_Tab);
            }

            QAbstractButton* back = ReturnButton(*page);
            ASSERT_NE(back, nullptr);
            testsupport::Click(back);
            QApplication::setActiveWindow(page);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(page.isNull());
            ASSERT_TRUE(forms::IsLoaded<ssqx>());
            window = &forms::Instance<ssqx>();
            EXPECT_EQ(testsupport::VisibleWindows(), QWidgetList{window});
        }
    }
}

} // namespace
