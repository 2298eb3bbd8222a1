/*
 * Keeps a row of star images in step with one book's rating and hands each click on to the player
 * profile. Setup comes first, since a click rates whichever book it stored last.
 */
#include "src/books/rating_handler.h"

#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "src/books/player_profile.h"

namespace hikaya {

void RatingHandler::Setup(const std::string& bookName, int starCount) {
  currentBook = bookName;
  currentStar = starCount;
  // Star i is lit when i < starCount: a count of 3 lights images 0 to 2, and 0 lights none. Empty
  // references are skipped.
  for (size_t i = 0; i < stars.size(); ++i)
    if (auto* image = stars[i].get())
      image->setSprite(int(i) < starCount ? yellowStar.get() : whiteStar.get());
}

void RatingHandler::OnStarsClicked(int star) {
  Setup(currentBook, star);
  if (auto* profile = PlayerProfile::Instance())
    profile->SaveBookStars(currentBook, star);
  else
    engine::Debug::LogError("RATING: no player profile to keep the rating of \"" + currentBook + "\"", this);
}

HIKAYA_REFLECT(RatingHandler, engine::Behaviour) {
  kind.field("stars", &RatingHandler::stars)
      .field("whiteStar", &RatingHandler::whiteStar)
      .field("yellowStar", &RatingHandler::yellowStar)
      .field("currentBook", &RatingHandler::currentBook)
      .field("currentStar", &RatingHandler::currentStar)
      .method("OnStarsClicked", &RatingHandler::OnStarsClicked);
}

}  // namespace hikaya
