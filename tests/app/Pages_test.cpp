// Page buttons of the overview and the page's way back, with a page of the
// tests' own standing in for the real ones.

#include "app/Pages.h"

#include "OverviewFixture.h"

#include <QLineEdit>
#include <QRadioButton>
#include <vector>

namespace {

// A page as the real ones will be: its load sets the guard, its return
// button goes back through ClosePage.
class TestPage : public forms::Form {
public:
    // Each construction adds one to loads, so a test can tell a page loaded anew from one that was
    // kept; the round trip expects 1 after the first opening and 2 after the second.
    TestPage()
    {
        ++loads;
        setWindowTitle(QStringLiteral("ALARM"));
        Command1 = new forms::CommandButton(QStringLiteral("返回"), this);
        // The return button goes back only through ClosePage, which the round trip expects to
        // unload this page and show the overview again.
        connect(Command1, &QPushButton::clicked, this, [this] { forms::ClosePage(*this); });
        // With the guard set, close() from the close box returns false and the page stays loaded
        // and visible.
        CloseGuard = true;
    }
    forms::CommandButton* Command1 = nullptr;
    static inline int loads = 0;
};

class PagesTest : public testsupport::OverviewFixture {
protected:
    // Runs after the fixture's SetUp so that every opener is saved before a test replaces any of
    // them.
    void SetUp() override
    {
        OverviewFixture::SetUp();
        // The loop takes each int from 0 up to kPageCount - 1 as a Page and uses the same number
        // as the index into saved.
        for (int i = 0; i < kPageCount; ++i)
            saved[static_cast<size_t>(i)] = PageOpenerOf(static_cast<Page>(i));
        TestPage::loads = 0;
    }
    void TearDown() override
    {
        // Restores the saved openers, so a test's lambdas or nullptrs do not reach the next test.
        for (int i = 0; i < kPageCount; ++i)
            PageOpenerOf(static_cast<Page>(i)) = saved[static_cast<size_t>(i)];
        // A page still loaded, for example after a failed assertion, is unloaded here. Its guard
        // is cleared first, because a guarded page refuses to close. This runs before the
        // fixture's TearDown, which flushes deferred deletes and resets the station.
        if (forms::IsLoaded<TestPage>()) {
            forms::Instance<TestPage>().CloseGuard = false;
            forms::Instance<TestPage>().Unload();
        }
        OverviewFixture::TearDown();
    }
    std::array<PageOpener, kPageCount> saved{};
};

// The overview hides but stays loaded and running, the page shows modeless
// and ownerless, refuses its close box, and its return shows the overview
// again exactly as the operator left it; the next opening loads the page
// anew.
TEST_F(PagesTest, RoundTripKeepsTheOverviewAsLeft)
{
    // Only ALM1 opens the test page; Command15 is the button that opens ALM1.
    PageOpenerOf(Page::ALM1) = &ShowPage<TestPage>;
    window->show();
    // Each value set here is compared again after the return, including the trailing space in
    // "2:待机 ", to show the overview came back exactly as left.
    window->Combo32->SetText(QStringLiteral("2:待机 "));
    window->Combo7->SetText(QStringLiteral("17"));
    window->Text1[301]->setText(QStringLiteral("12.5"));
    window->Combo1->SetText(QStringLiteral("5 "));
    window->Option2[1]->setChecked(true);
    window->SSTab2->setCurrentIndex(0);
    window->SSTab1->setCurrentIndex(2);

    window->Command15->click();
    ASSERT_TRUE(forms::IsLoaded<TestPage>());
    TestPage* page = &forms::Instance<TestPage>();
    EXPECT_EQ(TestPage::loads, 1);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->parentWidget(), nullptr);
    EXPECT_EQ(page->windowModality(), Qt::NonModal);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(forms::IsLoaded<ssqx>());
    EXPECT_EQ(&forms::Instance<ssqx>(), window);
    EXPECT_TRUE(window->Timer1.isActive());
    EXPECT_TRUE(window->Timer2.isActive());
    EXPECT_TRUE(window->Timer3.isActive());

    // The hidden overview's status panel keeps up with the live values.
    StatusValues[0] = 42.5f;
    // The overview's timers keep running while it is hidden, so the new status value must reach
    // D_4WH[0]. The wait runs events until the label shows it, up to the limit of 10000.
    EXPECT_TRUE(testsupport::RunEventsUntil(
        [&] { return window->D_4WH[0]->text() == QStringLiteral("42.5"); }, 10000));
    EXPECT_FALSE(window->isVisible());

    EXPECT_FALSE(page->close());
    // Flushes any deleteLater that the refused close might have queued, so the checks below see
    // the page as it really is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(forms::IsLoaded<TestPage>());
    EXPECT_TRUE(page->isVisible());

    page->Command1->click();
    EXPECT_FALSE(forms::IsLoaded<TestPage>());
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(&forms::Instance<ssqx>(), window);
    EXPECT_EQ(window->Combo32->currentText(), QStringLiteral("2:待机 "));
    EXPECT_EQ(window->Combo7->currentText(), QStringLiteral("17"));
    EXPECT_EQ(window->Text1[301]->text(), QStringLiteral("12.5"));
    EXPECT_EQ(window->Combo1->currentText(), QStringLiteral("5 "));
    EXPECT_TRUE(window->Option2[1]->isChecked());
    EXPECT_EQ(window->SSTab2->currentIndex(), 0);
    EXPECT_EQ(window->SSTab1->currentIndex(), 2);
    EXPECT_EQ(window->D_4WH[0]->text(), QStringLiteral("42.5"));
    EXPECT_TRUE(window->CloseGuard);
    EXPECT_TRUE(window->Timer1.isActive());
    // Once the returned page's deferred delete has run, the overview must be the only visible
    // top-level window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(testsupport::VisibleWindows(), QWidgetList{window});

    // The page was unloaded by its return, so opening it a second time constructs it again.
    window->Command15->click();
    EXPECT_EQ(TestPage::loads, 2);
    EXPECT_FALSE(window->isVisible());
    forms::Instance<TestPage>().Command1->click();
    EXPECT_TRUE(window->isVisible());
}

// Each page button opens its own page.
TEST_F(PagesTest, EachButtonOpensItsPage)
{
    // The openers are lambdas without captures, so they cannot reach a local variable; the record
    // of opened pages is therefore static and is cleared before each use.
    static std::vector<Page> opened;
    opened.clear();
    PageOpenerOf(Page::Tech) = [] { opened.push_back(Page::Tech); };
    PageOpenerOf(Page::ALM1) = [] { opened.push_back(Page::ALM1); };
    PageOpenerOf(Page::PIDC) = [] { opened.push_back(Page::PIDC); };
    PageOpenerOf(Page::CONFIG1) = [] { opened.push_back(Page::CONFIG1); };
    PageOpenerOf(Page::FenzuPID) = [] { opened.push_back(Page::FenzuPID); };
    PageOpenerOf(Page::Fenzuout1) = [] { opened.push_back(Page::Fenzuout1); };
    PageOpenerOf(Page::TimeSet) = [] { opened.push_back(Page::TimeSet); };
    PageOpenerOf(Page::EtheernetSET) = [] { opened.push_back(Page::EtheernetSET); };
    // button is a pointer to a member, read through window->*c.button, so one table can cover all
    // eight buttons.
    struct Case {
        forms::CommandButton* ssqx::* button;
        const char* caption;
        Page page;
    };
    const Case cases[] = {
        {&ssqx::Command14, "曲线设置", Page::Tech},
        {&ssqx::Command15, "报警设定", Page::ALM1},
        {&ssqx::Command16, "PID", Page::PIDC},
        {&ssqx::Command21, "CONFIG", Page::CONFIG1},
        {&ssqx::Command22, "分组PID", Page::FenzuPID},
        {&ssqx::Command24, "分组输出", Page::Fenzuout1},
        {&ssqx::Command39, "TIME SET", Page::TimeSet},
        {&ssqx::Command40, "Ethernet SET", Page::EtheernetSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The overview is shown again each round, because every click hides it and these openers
        // show nothing.
        window->show();
        opened.clear();
        forms::CommandButton* button = window->*c.button;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        button->click();
        EXPECT_EQ(opened, std::vector<Page>{c.page});
        EXPECT_FALSE(window->isVisible());
    }
}

// Until a page's window exists its button leaves the overview as it is.
TEST_F(PagesTest, ButtonsWithoutTheirPageDoNothing)
{
    // With every opener set to nullptr, no button has a page to open.
    for (int i = 0; i < kPageCount; ++i)
        PageOpenerOf(static_cast<Page>(i)) = nullptr;
    window->show();
    for (forms::CommandButton* button :
         {window->Command14, window->Command15, window->Command16, window->Command21,
          window->Command22, window->Command24, window->Command39, window->Command40}) {
        SCOPED_TRACE(button->text().toStdString());
        button->click();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(testsupport::VisibleWindows(), QWidgetList{window});
    }
}

} // namespace
