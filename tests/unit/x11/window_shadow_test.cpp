/*
 * Checks WindowShadow, a window that attach puts around a Qt owner, grown on each side by attach's
 * last argument: it shows and hides with the owner, follows its moves, and renders its picture
 * again only when the size changes. A second attach reuses the shadow with the new settings.
 */
#include "platform/x11/window_shadow.h"

#include <QCoreApplication>
#include <QRasterWindow>
#include <gtest/gtest.h>

namespace {

// An owner that paints nothing, so only its geometry and state matter.
class Owner : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override {}
};

// Several rounds of events let the shadow react to the owner's changes before the test looks.
void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST(WindowShadow, FollowsItsOwnerAndDrawsAgainOnlyForANewSize) {
  Owner owner;
  owner.setGeometry(10, 20, 100, 50);
  WindowShadow* shadow = WindowShadow::attach(&owner, 0, 2);
  ASSERT_NE(shadow, nullptr);
  EXPECT_FALSE(shadow->isVisible()) << "the owner is not shown yet";
  owner.show();
  settle();
  ASSERT_TRUE(shadow->isVisible());
  // Owner 10, 20, 100 x 50 with 2 on each side: 10 - 2 = 8 and 100 + 4 = 104.
  EXPECT_EQ(shadow->geometry(), QRect(8, 18, 104, 54));
  EXPECT_EQ(shadow->picture().size(), QSize(104, 54));
  EXPECT_EQ(qAlpha(shadow->picture().pixel(50, 0)), 50);
  EXPECT_EQ(shadow->renders(), 1);

  for (int i = 1; i <= 20; ++i) {
    owner.setPosition(10 + 7 * i, 20 + 3 * i);
    settle();
    EXPECT_EQ(shadow->geometry(), QRect(8 + 7 * i, 18 + 3 * i, 104, 54));
  }
  EXPECT_EQ(shadow->renders(), 1) << "moves only move it";
  owner.resize(60, 30);
  settle();
  EXPECT_EQ(shadow->geometry().size(), QSize(64, 34));
  EXPECT_EQ(shadow->renders(), 2);

  owner.hide();
  settle();
  EXPECT_FALSE(shadow->isVisible());
  owner.show();
  settle();
  EXPECT_TRUE(shadow->isVisible());
  EXPECT_EQ(shadow->geometry(), QRect(owner.x() - 2, owner.y() - 2, 64, 34));

  // Minimised and maximised owners both hide the shadow; back to normal shows it.
  for (Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
    SCOPED_TRACE(state);
    owner.setWindowState(state);
    settle();
    EXPECT_FALSE(shadow->isVisible());
    owner.setWindowState(Qt::WindowNoState);
    settle();
    EXPECT_TRUE(shadow->isVisible());
  }

  // No compositor, no shadow, until one appears.
  shadow->setCompositing(false);
  EXPECT_FALSE(shadow->isVisible());
  shadow->setCompositing(true);
  EXPECT_TRUE(shadow->isVisible());
}

TEST(WindowShadow, ASecondAttachKeepsOneShadowAndOneHook) {
  Owner owner;
  owner.setGeometry(0, 0, 40, 30);
  owner.show();
  settle();
  WindowShadow* first = WindowShadow::attach(&owner, 0, 2);
  WindowShadow* second = WindowShadow::attach(&owner, 0x0000ff, 3);
  settle();
  EXPECT_EQ(first, second);
  EXPECT_EQ(owner.findChildren<WindowShadow*>().size(), 1);
  // A spread of 3 makes 40 + 6 = 46 by 30 + 6 = 36.
  EXPECT_EQ(second->geometry(), QRect(owner.x() - 3, owner.y() - 3, 46, 36)) << "the new size";
  EXPECT_EQ(second->picture().pixel(20, 2), qRgba(99, 0, 0, 99)) << "the new colour at the inner ring's alpha";
  const int before = second->follows();
  owner.setPosition(5, 5);
  settle();
  EXPECT_EQ(second->follows(), before + 1) << "one move, followed once";
  // No owner, no shadow.
  EXPECT_EQ(WindowShadow::attach(nullptr, 0, 2), nullptr);
}

}  // namespace
