#include "src/reader/page_curl.h"

#include <cmath>
#include <limits>
#include <glm/gtc/quaternion.hpp>

#include "engine/platform/log.h"
#include "tests/src/reader/reader_test.h"

namespace {

using hikaya::BookPageDirection;
using hikaya::PageCurl;
using reader_test::Rt;

constexpr float kEps = 1e-3f;

// The curl of a centred 1000 × 600 book, set up.
class PageCurlTest : public reader_test::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    scene = reader_test::BuildBookScene();
    rig = scene.book->rig();
    ASSERT_TRUE(rig.complete());
    ASSERT_TRUE(curl.Setup(rig));
  }
  static float WorldAngle(const engine::Transform* t) {
    float deg = t->eulerAngles().z;
    if (deg > 180.0f) deg -= 360.0f;
    return deg;
  }
  reader_test::BookScene scene;
  hikaya::PageCurlRig rig;
  PageCurl curl;
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(PageCurlTest, SetUpPutsTheReferencePointsOnTheBottomCornersAndTheSpine) {
  // The half width is taken from the width less one unit.
  ExpectNear(curl.sb, {0, -300, 0});
  ExpectNear(curl.st, {0, 300, 0});
  ExpectNear(curl.ebr, {499.5f, -300, 0});
  ExpectNear(curl.ebl, {-499.5f, -300, 0});
  EXPECT_NEAR(curl.radius1, 499.5f, kEps);
  EXPECT_NEAR(curl.radius2, std::sqrt(499.5f * 499.5f + 600.0f * 600.0f), kEps);
  EXPECT_NEAR(rig.ClippingPlane->sizeDelta().x, 999.0f, kEps);
  EXPECT_NEAR(rig.ClippingPlane->sizeDelta().y, 999.0f + 600.0f, kEps);
  for (auto* outer : {rig.NextPageClip, rig.leftShadow, rig.rightShadow}) {
    EXPECT_NEAR(outer->sizeDelta().x, 499.5f, kEps);
    EXPECT_NEAR(outer->sizeDelta().y, 0.6f * 499.5f + 600.0f, kEps);
  }
}

TEST_F(PageCurlTest, CanvasScaleShrinksOnlyTheOneUnitTakenOffTheWidth) {
  struct Case {
    bool withCanvas;
    float scale;
    float halfWidth;
  };
  // No canvas counts as scale 1. At scale 2 the panel is 2000 pixels wide in the world;
  // its half less half a unit, back in panel units.
  for (const Case& k : {Case{false, 1, 499.5f}, Case{true, 1, 499.5f}, Case{true, 2, 499.75f}}) {
    scene.canvas->setScaleFactor(k.scale);
    scene.canvas->UpdateRect();
    hikaya::PageCurlRig r = rig;
    if (!k.withCanvas) r.canvas = nullptr;
    PageCurl c;
    ASSERT_TRUE(c.Setup(r));
    EXPECT_NEAR(c.ebr.x, k.halfWidth, kEps) << k.scale;
    EXPECT_NEAR(c.ebl.x, -k.halfWidth, kEps) << k.scale;
    EXPECT_NEAR(c.sb.y, -300, kEps) << k.scale;
  }
}

TEST_F(PageCurlTest, TheCornerStaysWithinBothRadii) {
  struct Case {
    glm::vec3 follow;
    glm::vec3 expected;
  };
  const float r2 = curl.radius2;
  const Case cases[] = {
      // Inside both circles: taken as it is.
      {{200, -200, 0}, {200, -200, 0}},
      // Beyond the bottom edge's reach: on the radius1 circle toward the point; that point
      // is within radius2 of the spine top and stays.
      {{0, 400, 0}, {0, 199.5f, 0}},
      {{1000, -300, 0}, {499.5f, -300, 0}},
      // Within radius1 of the spine bottom but too far below the spine top: on the
      // radius2 circle.
      {{0, -700, 0}, {0, 300 - r2, 0}},
  };
  for (const Case& k : cases) {
    const glm::vec3 got = curl.Calc_C_Position(k.follow);
    ExpectNear(got, k.expected);
    ExpectNear(curl.f, k.follow);
  }
}

TEST_F(PageCurlTest, TheFoldIsThePerpendicularBisectorOfCornerAndRestingPlace) {
  struct Case {
    glm::vec3 corner, bookCorner;
    float t1x, angle;
  };
  const Case cases[] = {
      // A corner at rest: the fold foot is the corner itself, angle 0.
      {{499.5f, -300, 0}, {499.5f, -300, 0}, 499.5f, 0},
      {{-499.5f, -300, 0}, {-499.5f, -300, 0}, -499.5f, 0},
      // Lifted by 200 up and 200 in: the fold runs at 45 degrees through the midpoint.
      {{299.5f, -100, 0}, {499.5f, -300, 0}, 299.5f, -135},
      // Carried past the spine so that the foot would fall left of it: held at the spine.
      // (The midpoint is (−50.25, −200); the fold now runs from it to the spine bottom.)
      {{-600, -100, 0}, {499.5f, -300, 0}, 0, std::atan2(-100.0f, 50.25f) * 57.29578f},
  };
  for (const Case& k : cases) {
    glm::vec3 t1;
    const float angle = curl.Calc_T0_T1_Angle(k.corner, k.bookCorner, t1);
    EXPECT_NEAR(t1.x, k.t1x, kEps);
    EXPECT_NEAR(t1.y, curl.sb.y, kEps);
    EXPECT_NEAR(angle, k.angle, 1e-2f);
  }
}

TEST(PageCurlSpineClamp, KeepsTheFoldFootOnTheCornersSide) {
  struct Case {
    float t1, cornerX, expected;
  };
  const glm::vec3 sb{0, -300, 0};
  const Case cases[] = {
      {30, -499.5f, 0},                     // left corner, foot passed the spine to the right
      {-30, 499.5f, 0},                     // right corner, foot passed it to the left
      {-30, -499.5f, -30},                  // feet on their own side are kept
      {30, 499.5f, 30},    {0, 499.5f, 0},  // exactly on the spine: kept
  };
  for (const Case& k : cases)
    EXPECT_EQ(PageCurl::normalizeT1X(k.t1, {k.cornerX, -300, 0}, sb), k.expected) << k.t1 << " " << k.cornerX;
}

TEST_F(PageCurlTest, ARightPageUpdateHangsThePiecesUnderTheMasks) {
  curl.UpdateBookRTLToPoint(rig, curl.ebr);
  EXPECT_EQ(curl.mode, BookPageDirection::RightToLeft);
  EXPECT_EQ(rig.rightTransform->parent(), rig.ClippingPlane);
  EXPECT_EQ(rig.leftTransform->parent(), rig.ClippingPlane);
  EXPECT_EQ(rig.leftTransform->GetSiblingIndex(), 0);
  EXPECT_EQ(rig.rightPageNext->parent(), rig.NextPageClip);
  EXPECT_EQ(rig.rightShadow->parent(), rig.rightTransform);
  EXPECT_EQ(rig.ClippingPlane->pivot(), glm::vec2(1.0f, 0.35f));
  // At rest the fold stands upright at the corner: both masks turned by −90°.
  EXPECT_NEAR(WorldAngle(rig.ClippingPlane), -90.0f, 1e-2f);
  EXPECT_NEAR(WorldAngle(rig.NextPageClip), -90.0f, 1e-2f);
  ExpectNear(scene.panel->InverseTransformPoint(rig.ClippingPlane->position()), curl.ebr);

  // A lifted corner: the masks turn along the fold and stand on its foot, the back face
  // sits on the corner with its bottom edge toward the foot.
  curl.UpdateBookRTLToPoint(rig, {299.5f, -100, 0});
  EXPECT_NEAR(WorldAngle(rig.ClippingPlane), -45.0f, 1e-2f);
  ExpectNear(scene.panel->InverseTransformPoint(rig.ClippingPlane->position()), {299.5f, -300, 0});
  ExpectNear(scene.panel->InverseTransformPoint(rig.rightTransform->position()), {299.5f, -100, 0});
  EXPECT_NEAR(WorldAngle(rig.rightTransform), -90.0f, 1e-2f);
  // The shadow went to the mask's origin first, so it ends at the fold foot.
  ExpectNear(scene.panel->InverseTransformPoint(rig.rightShadow->position()), {299.5f, -300, 0});
}

TEST_F(PageCurlTest, ALeftPageUpdateIsTheMirrorImage) {
  PageCurl::SetMaskPivots(rig, BookPageDirection::LeftToRight);
  curl.UpdateBookLTRToPoint(rig, curl.ebl);
  EXPECT_EQ(curl.mode, BookPageDirection::LeftToRight);
  EXPECT_EQ(rig.leftTransform->parent(), rig.ClippingPlane);
  EXPECT_EQ(rig.rightTransform->parent(), rig.ClippingPlane);
  EXPECT_EQ(rig.rightTransform->GetSiblingIndex(), 0);
  EXPECT_EQ(rig.leftPageNext->parent(), rig.NextPageClip);
  EXPECT_EQ(rig.leftShadow->parent(), rig.leftTransform);
  // The update leaves the pivot of the drag start alone.
  EXPECT_EQ(rig.ClippingPlane->pivot(), glm::vec2(0.0f, 0.35f));
  EXPECT_EQ(rig.NextPageClip->pivot(), glm::vec2(1.0f, 0.12f));
  EXPECT_NEAR(WorldAngle(rig.ClippingPlane), -90.0f, 1e-2f);
  ExpectNear(scene.panel->InverseTransformPoint(rig.ClippingPlane->position()), curl.ebl);

  curl.UpdateBookLTRToPoint(rig, {-299.5f, -100, 0});
  // Fold from the midpoint (−399.5, −200) down to the foot (−299.5, −300): −45°, so the
  // masks turn by −45 + 180 − 90. The front face hangs from the corner straight down to
  // the foot, turned half a turn further: −90 − 180, that is 90.
  EXPECT_NEAR(WorldAngle(rig.ClippingPlane), 45.0f, 1e-2f);
  ExpectNear(scene.panel->InverseTransformPoint(rig.ClippingPlane->position()), {-299.5f, -300, 0});
  EXPECT_NEAR(WorldAngle(rig.leftTransform), 90.0f, 1e-2f);
}

TEST_F(PageCurlTest, FollowingCoversAShareOfTheDistancePerFrame) {
  struct Case {
    float frameSeconds, share;
  };
  // 10 × the frame's duration, and the whole way from 0.1 s on.
  for (const Case& k : {Case{1.0f / 60, 1.0f / 6}, Case{0.05f, 0.5f}, Case{0.1f, 1}, Case{0.25f, 1}}) {
    curl.mode = BookPageDirection::RightToLeft;
    curl.f = {400, -250, 0};
    const glm::vec3 target{100, -150, 0};
    curl.FollowPointer(rig, scene.panel->TransformPoint(target), k.frameSeconds);
    ExpectNear(curl.f, glm::vec3(400, -250, 0) + (target - glm::vec3(400, -250, 0)) * k.share, 1e-2f);
  }
}

TEST_F(PageCurlTest, PointsThatAreNotFiniteLeaveTheBookWhereItWas) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const glm::vec3 bad[] = {{inf, -inf, 0}, {nan, 0, 0}, {0, inf, 0}};
  curl.UpdateBookRTLToPoint(rig, {-100, -200, 0});
  const glm::vec3 corner = curl.c, clip = rig.ClippingPlane->position();
  for (const glm::vec3& p : bad) {
    curl.UpdateBookRTLToPoint(rig, p);
    curl.UpdateBookLTRToPoint(rig, p);
    curl.FollowPointer(rig, p, 1.0f / 60);
    ExpectNear(curl.c, corner);
    ExpectNear(rig.ClippingPlane->position(), clip);
    EXPECT_TRUE(std::isfinite(curl.f.x) && std::isfinite(curl.f.y));
    EXPECT_TRUE(std::isfinite(rig.rightTransform->position().x));
  }
}

TEST_F(PageCurlTest, AnIncompleteBookIsRefusedWithOneLine) {
  engine::LogCapture log;
  hikaya::PageCurlRig broken = rig;
  broken.NextPageClip = nullptr;
  PageCurl c;
  EXPECT_FALSE(c.Setup(broken));
  c.UpdateBookRTLToPoint(broken, {0, 0, 0});
  c.FollowPointer(broken, {0, 0, 0}, 0.1f);
  EXPECT_EQ(log.messages(engine::LogLevel::Error),
            std::vector<std::string>{
                "PageCurl: the book is missing a piece (panel, masks, or a side's page, static "
                "page or shadow); pages cannot turn"});
  EXPECT_EQ(rig.rightTransform->parent(), scene.panel);
}

}  // namespace

namespace {

TEST_F(PageCurlTest, ALetGoSheetGoesBackOnlyWhenItsCornerLiesNearerTheSideItLeft) {
  struct Case {
    BookPageDirection mode;
    float cornerX;  // on the bottom edge
    bool back;
  };
  const Case cases[] = {
      {BookPageDirection::RightToLeft, 200, true},     // a right page barely lifted
      {BookPageDirection::RightToLeft, -200, false},   // carried over the spine
      {BookPageDirection::RightToLeft, 0, false},      // halfway turns the page
      {BookPageDirection::LeftToRight, -200, true},
      {BookPageDirection::LeftToRight, 200, false},
      {BookPageDirection::LeftToRight, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(int(k.mode)) + " at " + std::to_string(k.cornerX));
    curl.mode = k.mode;
    curl.c = {k.cornerX, -300, 0};
    EXPECT_EQ(curl.ReleaseGoesBack(), k.back);
    // A turn ends on the far corner, a cancel on the corner the sheet was lifted from.
    const bool right = k.mode == BookPageDirection::RightToLeft;
    ExpectNear(curl.ForwardTarget(), right ? curl.ebl : curl.ebr);
    ExpectNear(curl.BackTarget(), right ? curl.ebr : curl.ebl);
  }
}

}  // namespace
