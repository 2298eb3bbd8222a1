#pragma once
// RatingHandler: the row of star buttons shown with a book. Each button is wired in the scene
// to OnStarsClicked with its own star count (1 for the first).

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

namespace hikaya {

class RatingHandler : public engine::Behaviour {
 public:
  // Scene-set ----------------------------------------------------------------------------------
  std::vector<engine::Ref<engine::Image>> stars;  // in order, first star first
  engine::Ref<engine::Sprite> whiteStar;          // an unlit star
  engine::Ref<engine::Sprite> yellowStar;         // a lit star

  std::string currentBook;  // the book being rated
  int currentStar = 0;      // the stars shown

  // Shows a book's rating: the first `starCount` stars lit, the others not.
  void Setup(const std::string& bookName, int starCount);
  // Shows the new rating and gives it to the player profile (nothing without a profile).
  void OnStarsClicked(int star);
};

}  // namespace hikaya
