// The bundled picture books as data: each page is a line or two of story, the same told in the
// other language, and the scene it is drawn from (the sky, the hero's place and mood, and the
// things around the hero).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// Everything that can stand in a picture. The heroes come first; any of them can also appear
// as a friend on another book's page.
enum class Shape {
  // characters
  Kite, Cat, Rabbit, Bear, Hedgehog, Turtle, Duck, Chick, Owl, Frog, Elephant, Camel, Boy, Girl, Grandpa, Grandma,
  Mum, Dad, Dog, Fish, Snail, Bee, Butterfly, Bird, Mouse, Squirrel, Sheep,
  // things
  Tree, AppleTree, PalmTree, Bush, Flower, Mushroom, Rock, Cloud, Rainbow, Star, House, Fence, Boat, Ball,
  Balloon, Apple, Carrot, Cake, Gift, Tent, Campfire, Basket, Leaf, Shell, Puddle, Mountain, Pond,
  Island, Lantern, Yarn, Nest, Egg, Sprout, Tomato, Watering, Bridge, Map, Card, Cup, Dune, Wave, Moon, Sun,
  Reeds, Bucket, Castle, Blanket
};

enum class Sky { Day, Morning, Evening, Night, Rain, Cloudy };
enum class Land { Meadow, Garden, Forest, Pond, Desert, Beach, Sea, Hills };
enum class Mood { Happy, Sad, Surprised, Sleepy, Laughing };

// Pixel positions are on the 780x975 page; y is where a thing stands (its foot line).
struct Thing {
  Shape shape;
  float x, y;
  float size = 1;
  uint32_t colour = 0;  // 0xRRGGBB; 0 keeps the shape's own colours
  bool flip = false;    // faces left instead of right
  bool front = false;   // drawn over the hero and everything else, whatever its foot line
};

struct HeroPlace {
  float x = 390, y = 730, size = 1.1f;
  bool flip = false;  // turned against the book's reading direction
  Mood mood = Mood::Happy;
  float tilt = 0;  // radians, clockwise, about the foot point (a kite tumbling)
};

struct Page {
  std::string text;         // in the book's language; Arabic fully vowelled for beginning readers
  std::string translation;  // the same page told in the other language
  Sky sky = Sky::Day;
  HeroPlace hero;
  std::vector<Thing> things;
  int land = -1;  // a Land for this page only; -1 keeps the book's
};

// Colours of a hero: body, accent, detail (for a child: skin, hair, clothes).
struct Look {
  uint32_t main = 0, accent = 0, detail = 0;
};

struct Book {
  std::string name;          // title, also the book's key in the reader's progress
  std::string resourceName;  // folder of its page images
  bool arabic = false;
  int seriesIndex = 1;
  int bookIndex = 1;
  Shape hero = Shape::Cat;
  Look look;
  Land land = Land::Meadow;
  uint32_t coverColour = 0xE94F37;  // the title banner
  std::vector<Page> pages;          // pages 1 .. pagesCount - 1; the cover is drawn from the rest
  int pagesCount() const { return int(pages.size()) + 1; }
};

// Shorthands for the story tables.
inline HeroPlace H(float x, Mood mood = Mood::Happy, float y = 730, float size = 1.1f, bool flip = false) {
  return {x, y, size, flip, mood};
}
inline HeroPlace Tilted(HeroPlace place, float tilt) {
  place.tilt = tilt;
  return place;
}
inline Page P(std::string text, std::string translation, Sky sky, HeroPlace hero, std::vector<Thing> things = {},
              int land = -1) {
  return {std::move(text), std::move(translation), sky, hero, std::move(things), land};
}

std::vector<Book> EnglishBooks();
std::vector<Book> ArabicBooks();

}  // namespace content
