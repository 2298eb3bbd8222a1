// The English picture books. Series 1: animal friends; 2: adventures; 3: home and family.
// Each page is one or two sentences and the scene that shows them; the hero is on every page.

#include "library.h"

namespace content {

using S = Shape;
using M = Mood;
// A page set somewhere other than its book's land names that land as an int after its things.
// LeoSails does this with kSea on its seven pages at sea, while the book itself is set to
// Land::Beach.
constexpr int kSea = int(Land::Sea), kBeach = int(Land::Beach);

namespace {

// The story rises and falls with the kite's height number, which gets smaller as the kite climbs:
// 330 to 380 while it flies on pages 2 to 6, then 560 on page 7 as it drops. A new flying page
// needs a number in that first range, or the picture will contradict the words.
Book RedKite() {
  // Members are given by position: title, folder name, Arabic flag, series and number within the
  // series come first. The BundledLibrary test expects this title, the folder
  // english/series1/RedKite and 16 counted pages from the first book, so a change to one of these
  // must be made there too.
  Book b{"The Little Red Kite", "RedKite", false, 1, 1, S::Kite, {}, Land::Meadow, 0xE63946, {}};
  // Pages 1 and 14 share this one Mia, so the kite comes home to the same girl, standing in the
  // same spot, who let it go.
  const Thing mia{S::Girl, 170, 745, 1, 0, false};
  // Pages 8 and 9 give the kite the same place, size and tilt of -0.6, and the tree the same
  // numbers, so turning the page only brings in the squirrel. Move the kite or the tree on both
  // pages together. Page 10 leaves the tilt out because the kite is free again.
  b.pages = {
      P("Up on the windy hill, Mia let go of her little red kite.", Sky::Day, H(520, M::Happy, 430, 0.9f),
        {mia, {S::Flower, 620, 760, 0.7f, 0xFFD23F}}),
      P("Whoosh! The wind lifted the kite high above the grass.", Sky::Day, H(470, M::Laughing, 330, 1),
        {{S::Cloud, 200, 200, 0.8f}, {S::Tree, 660, 640, 0.8f}}),
      P("“Hello, kite!” sang a blue bird. “Come and fly with me!”", Sky::Day, H(470, M::Happy, 380, 1),
        {{S::Bird, 200, 300, 1.3f}}),
      P("They flew over a field where fluffy sheep were eating grass.", Sky::Day, H(560, M::Happy, 360, 0.8f),
        {{S::Bird, 300, 200, 0.9f}, {S::Sheep, 170, 700, 1}, {S::Sheep, 430, 740, 1.1f}, {S::Bush, 660, 690, 1}}),
      P("“Baa!” said the smallest lamb. “You look like a flower in the sky.”", Sky::Day, H(520, M::Laughing, 370, 0.9f),
        {{S::Sheep, 230, 745, 0.8f}, {S::Flower, 420, 750, 0.8f}, {S::Flower, 470, 770, 0.6f, 0xB983FF}}),
      P("Buzz, buzz! Two busy bees came to count the bows on its tail.", Sky::Day, H(390, M::Surprised, 380, 1.1f),
        {{S::Bee, 220, 500, 0.9f}, {S::Bee, 580, 520, 0.8f, 0, true}, {S::Flower, 140, 760, 0.8f}}),
      P("Then the wind stopped, and the kite fell down, down, down…", Sky::Cloudy, Tilted(H(420, M::Surprised, 560, 1), 0.5f),
        {{S::Tree, 640, 700, 1}}),
      P("…right into the branches of a tall old tree. Oh no!", Sky::Cloudy, Tilted(H(400, M::Sad, 420, 0.8f), -0.6f),
        {{S::Tree, 400, 770, 1.7f}}),
      P("A squirrel ran up the trunk. “Hold still, little kite. I will help you.”", Sky::Cloudy,
        Tilted(H(400, M::Sad, 420, 0.8f), -0.6f), {{S::Tree, 400, 770, 1.7f}, {S::Squirrel, 470, 600, 0.8f, 0, true, true}}),
      P("Gently, gently, the squirrel set the kite free.", Sky::Day, H(520, M::Happy, 330, 0.9f),
        {{S::Tree, 300, 770, 1.6f}, {S::Squirrel, 360, 560, 0.8f, 0, false, true}}),
      P("Drip, drop. Soft rain began to fall, and the kite shivered.", Sky::Rain, H(420, M::Sad, 400, 1),
        {{S::Puddle, 250, 760, 1}, {S::Puddle, 560, 740, 0.8f}}),
      P("When the rain stopped, a rainbow smiled across the sky.", Sky::Day, H(560, M::Laughing, 380, 0.9f),
        {{S::Rainbow, 330, 560, 1.2f}, {S::Puddle, 250, 760, 1}}),
      P("The wind came back and whispered, “Time to go home.”", Sky::Evening, H(470, M::Happy, 360, 1),
        {{S::Bird, 200, 280, 0.8f}, {S::Bird, 280, 230, 0.6f}}),
      P("Far below, Mia was waving. “There you are, my little kite!”", Sky::Evening, H(500, M::Laughing, 430, 0.9f),
        {mia, {S::House, 620, 700, 0.8f}}),
      P("That night the kite rested by Mia’s window and dreamed of its new friends.", Sky::Night,
        H(600, M::Sleepy, 600, 0.7f), {{S::House, 330, 760, 1.4f}}),
  };
  // Fifteen pages are listed, yet pagesCount() gives 16: the count is one above the list. The
  // accepted range, 10 to 30, applies to that higher count, so a book needs at least nine pages in
  // its list.
  return b;
}

// Pip asks for a friend three times. Frog and duck take two pages each, one to be asked and one to
// refuse, and on the second they are smaller and higher: the frog goes from size 0.7 at height 700
// to 0.45 at 600, which reads as moving away across the pond.
Book PipTurtle() {
  // The empty braces after the hero's shape are the place where the books about children give
  // three colours; the animal books and the kite leave them empty.
  Book b{"Pip the Turtle Finds a Friend", "PipTurtle", false, 1, 2, S::Turtle, {}, Land::Pond, 0x2A9D8F, {}};
  // The flag after a thing's colour is set while the frog, the duck or the snail talks with Pip
  // from his right, and left out when they leave or walk along with him. Because members go by
  // position, setting the flag means writing the colour as well, here as 0.
  b.pages = {
      P("Pip was a small green turtle who lived beside a quiet pond.", Sky::Morning, H(390, M::Happy, 760),
        {{S::Reeds, 120, 700, 1}, {S::Reeds, 680, 690, 0.8f}}),
      P("Every day Pip wished for a friend to play with.", Sky::Day, H(390, M::Sad, 760),
        {{S::Reeds, 120, 700, 1}, {S::Flower, 650, 740, 0.8f}}),
      P("He saw a frog on a lily pad. “Will you play with me?”", Sky::Day, H(230, M::Happy, 760),
        {{S::Frog, 520, 700, 0.7f, 0, true}, {S::Reeds, 680, 690, 0.8f}}),
      P("“You are too slow!” croaked the frog, and away he hopped.", Sky::Day, H(230, M::Sad, 760),
        {{S::Frog, 650, 600, 0.45f}, {S::Reeds, 120, 700, 1}}),
      P("He saw a duck gliding on the water. “Will you play with me?”", Sky::Day, H(220, M::Happy, 760),
        {{S::Duck, 470, 680, 0.7f, 0, true}}),
      P("“I am too busy!” quacked the duck, and off she swam.", Sky::Day, H(220, M::Sad, 760),
        {{S::Duck, 640, 640, 0.45f}, {S::Reeds, 700, 700, 0.8f}}),
      P("Pip sat under a big leaf and sighed a long, slow sigh.", Sky::Cloudy, H(420, M::Sad, 760, 1),
        {{S::Leaf, 470, 745, 2.1f}}),
      P("Then he heard a tiny voice: “Excuse me, is this your leaf?”", Sky::Day, H(360, M::Surprised, 760, 1),
        {{S::Leaf, 420, 745, 2.1f}, {S::Snail, 620, 760, 0.7f, 0, true}}),
      P("It was a little snail, and she was even slower than Pip!", Sky::Day, H(300, M::Laughing, 760, 1),
        {{S::Snail, 560, 760, 0.9f, 0, true}, {S::Flower, 700, 740, 0.7f}}),
      P("Together they went all the way around the pond, and nobody was in a hurry.", Sky::Day,
        H(250, M::Happy, 760, 1), {{S::Snail, 470, 760, 0.8f}, {S::Flower, 640, 750, 0.8f, 0xFFD23F},
                                   {S::Butterfly, 560, 560, 0.8f}}),
      P("Now Pip and Snail meet every morning, slow and happy, the best of friends.", Sky::Morning,
        H(300, M::Laughing, 760, 1), {{S::Snail, 520, 760, 0.8f, 0, true}, {S::Reeds, 680, 700, 1}}),
  };
  return b;
}

// The book is a riddle, so its pictures must not give the answer early. The mouse, the bird and
// the hedgehog are asked on pages 4 to 6, and the dog is first listed on page 9, when the words
// reveal him.
Book BunnyCarrot() {
  // A title has to be unique among the books of both languages. The folder name may hold letters
  // and digits only, and must be unique within its language and series, since those two make up
  // the path in front of it.
  Book b{"Where Is Bunny’s Carrot?", "BunnyCarrot", false, 1, 3, S::Rabbit, {}, Land::Garden, 0xF77F00, {}};
  // The crumbs on page 8 are three carrots shrunk to 0.35. They move right and up in even steps,
  // from 330, 770 through 420, 745 to 500, 720, and so lead the eye to the fence at 620, 680,
  // where page 9 finds the puppy. If the fence moves, the trail has to move with it.
  b.pages = {
      P("Bunny grew one big orange carrot in her garden.", Sky::Day, H(300, M::Happy),
        {{S::Carrot, 520, 750, 1.4f}, {S::Fence, 600, 610, 0.8f}}),
      P("“I will eat it for my lunch,” she said, and hopped off to fetch a basket.", Sky::Day, H(540, M::Happy),
        {{S::Carrot, 230, 750, 1.4f}, {S::House, 640, 600, 0.6f}}),
      P("But when she came back, the carrot was gone!", Sky::Day, H(330, M::Surprised),
        {{S::Basket, 520, 750, 1}, {S::Sprout, 200, 760, 1}}),
      P("“Mouse, did you take my carrot?” “Not me,” said Mouse. “I only eat seeds.”", Sky::Day, H(260, M::Sad),
        {{S::Mouse, 520, 750, 1.1f, 0, true}}),
      P("“Bird, did you take my carrot?” “Not me,” sang Bird. “I only eat berries.”", Sky::Day, H(260, M::Sad),
        {{S::Bush, 540, 740, 1.3f}, {S::Bird, 560, 640, 1, 0, true}}),
      P("“Hedgehog, did you take my carrot?” “Not me,” said Hedgehog. “I only eat bugs.”", Sky::Day,
        H(240, M::Sad), {{S::Hedgehog, 540, 750, 0.8f, 0, true}}),
      P("Bunny sat down, and her long ears drooped. Who could it be?", Sky::Cloudy, H(390, M::Sad),
        {{S::Basket, 560, 770, 0.9f}, {S::Sprout, 220, 775, 1}}),
      P("Then she saw orange crumbs on the path, all the way to the fence.", Sky::Day, H(200, M::Surprised),
        {{S::Carrot, 330, 770, 0.35f}, {S::Carrot, 420, 745, 0.35f}, {S::Carrot, 500, 720, 0.35f},
         {S::Fence, 620, 680, 0.9f}}),
      P("Behind the fence sat a little puppy with an orange nose.", Sky::Day, H(200, M::Surprised),
        {{S::Fence, 540, 770, 0.9f}, {S::Dog, 520, 720, 0.9f, 0, true}}),
      P("“I’m sorry,” said Puppy. “I was so hungry, and it looked so yummy.”", Sky::Day, H(230, M::Happy),
        {{S::Dog, 500, 750, 1, 0, true}}),
      P("Bunny smiled. “Next time, just ask. Now let’s plant more carrots, together!”", Sky::Morning,
        H(250, M::Laughing), {{S::Dog, 510, 750, 1, 0, true}, {S::Sprout, 380, 780, 0.8f},
                              {S::Sprout, 660, 780, 0.8f}, {S::Watering, 640, 700, 0.8f}}),
  };
  return b;
}

// Each greeting page places the one who is greeted, so the words and the things must change
// together. The rain on page 9 is greeted too, and there the sky itself does the work, with
// puddles added for the splashing.
Book DuckHello() {
  // This is the shortest of the English books: ten listed pages, counted as 11. One page could go,
  // which leaves the minimum of 10; taking out two would make the library check fail with 9.
  Book b{"Little Duck Says Hello", "DuckHello", false, 1, 4, S::Duck, {}, Land::Pond, 0xFFB703, {}};
  // On page 1 the nest is at 200 and the duck at 390, so she has left it. On the last page both
  // are at 390, the nest grown from 1.3 to 1.8 and the duck a little higher, at 735 against 760,
  // so that she sits in it.
  b.pages = {
      P("One sunny morning, Little Duck waddled out of her nest.", Sky::Morning, H(390, M::Happy, 750),
        {{S::Nest, 200, 760, 1.3f}, {S::Reeds, 650, 700, 1}}),
      P("“Hello, Sun!” said Little Duck. And the sun smiled back.", Sky::Day, H(300, M::Laughing, 760),
        {{S::Sun, 560, 330, 1.3f}}),
      P("“Hello, Frog!” said Little Duck. “Ribbit!” said Frog.", Sky::Day, H(250, M::Happy, 760),
        {{S::Frog, 540, 720, 0.8f, 0, true}}),
      P("“Hello, Butterfly!” said Little Duck. Butterfly danced around her head.", Sky::Day, H(360, M::Laughing, 760),
        {{S::Butterfly, 250, 480, 1}, {S::Butterfly, 540, 420, 0.8f, 0xFF9F1C}}),
      P("“Hello, Fish!” said Little Duck. Fish blew a bubble. Pop!", Sky::Day, H(220, M::Happy, 760),
        {{S::Fish, 520, 720, 0.8f, 0, true}}),
      P("“Hello, Snail!” said Little Duck. Snail waved very, very slowly.", Sky::Day, H(250, M::Happy, 760),
        {{S::Snail, 540, 760, 0.8f, 0, true}, {S::Flower, 680, 740, 0.7f}}),
      P("“Hello, Bee!” said Little Duck. “Bzzz,” said Bee, and flew to a flower.", Sky::Day, H(250, M::Happy, 760),
        {{S::Flower, 560, 760, 1.2f}, {S::Bee, 600, 620, 0.8f, 0, true}}),
      P("Then grey clouds came, and it began to rain.", Sky::Rain, H(390, M::Surprised, 760),
        {{S::Frog, 640, 730, 0.6f, 0, true}}),
      P("“Hello, Rain!” laughed Little Duck, and she splashed in every puddle.", Sky::Rain, H(390, M::Laughing, 770),
        {{S::Puddle, 390, 785, 1.5f}, {S::Puddle, 640, 720, 0.7f}}),
      P("At the end of the day, Little Duck snuggled into her nest. “Goodnight, everyone!”", Sky::Night,
        H(390, M::Sleepy, 735), {{S::Nest, 390, 760, 1.8f}, {S::Reeds, 650, 700, 1}}),
  };
  return b;
}

// Every page is set at night, and the story moves from one piece of advice to the next: the owl's
// on page 3, the mother's on page 5, the frog's on page 7. Each is followed by a page on which it
// fails.
Book SleepyBear() {
  Book b{"Little Bear Can’t Sleep", "SleepyBear", false, 1, 5, S::Bear, {}, Land::Forest, 0x5E60CE, {}};
  // The mother has the same shape as the hero, so size 1.6 and a colour of her own are what tell
  // the two bears apart. Pages 5, 10 and 11 share her.
  const Thing mama{S::Bear, 580, 770, 1.6f, 0x7F4F24, true};
  // The blanket stays at 390 wherever it appears. Little Bear is at 390 with it while he is alone,
  // and moves to 300 on pages 10 and 11 to leave room for his mother at 580. On page 4 four stars
  // are added, one more than he manages to count aloud.
  b.pages = {
      P("The stars were out, and the forest was quiet. It was time for Little Bear to sleep.", Sky::Night,
        H(390, M::Sleepy), {{S::Blanket, 390, 770, 1}}),
      P("Little Bear closed his eyes. Then he opened them again. “I can’t sleep!”", Sky::Night, H(390, M::Surprised),
        {{S::Blanket, 390, 770, 1}}),
      P("“Try counting the stars,” hooted Owl from her branch.", Sky::Night, H(250, M::Happy),
        {{S::Tree, 600, 760, 1.3f, 0x2D5A3D}, {S::Owl, 560, 560, 0.6f, 0, true, true}}),
      P("One star, two stars, three… but there were far too many stars to count!", Sky::Night, H(390, M::Laughing),
        {{S::Star, 150, 260, 1}, {S::Star, 300, 180, 0.8f}, {S::Star, 470, 280, 1.1f}, {S::Star, 620, 200, 0.9f}}),
      P("“Try a cup of warm milk,” said Mama Bear.", Sky::Night, H(250, M::Happy), {mama, {S::Cup, 420, 770, 0.8f}}),
      P("Little Bear drank every drop. But his eyes stayed wide open.", Sky::Night, H(300, M::Surprised),
        {{S::Cup, 480, 770, 0.8f}}),
      P("“Try listening to my song,” said Frog from the pond.", Sky::Night, H(220, M::Happy),
        {{S::Pond, 530, 780, 1.1f}, {S::Frog, 560, 740, 0.6f, 0, true}}),
      P("Croak, croak, croak! It was a lovely song, but it was very loud.", Sky::Night, H(220, M::Laughing),
        {{S::Pond, 530, 780, 1.1f}, {S::Frog, 560, 740, 0.7f, 0, true}}),
      P("Little Bear lay on his soft blanket and looked up at the big round moon.", Sky::Night, H(390, M::Happy),
        {{S::Blanket, 390, 770, 1.2f}}),
      P("Mama Bear lay down beside him and hummed a soft, sleepy tune.", Sky::Night, H(300, M::Sleepy),
        {{S::Blanket, 390, 770, 1.4f}, mama}),
      P("The wind rocked the trees, and the frog stopped singing.", Sky::Night, H(300, M::Sleepy),
        {{S::Blanket, 390, 770, 1.4f}, mama, {S::Tree, 680, 650, 0.8f, 0x2D5A3D}}),
      P("Little Bear gave a great big yawn, and soon he was fast asleep. Goodnight, Little Bear.", Sky::Night,
        H(390, M::Sleepy), {{S::Blanket, 390, 770, 1.4f}, {S::Star, 620, 250, 1}}),
  };
  return b;
}

// The joke depends on the space under the mushroom running out. The guests come one page at a
// time, and those already there move closer together, so a change to one guest's place usually
// affects the pages on either side.
Book RainyHedgehog() {
  Book b{"Hattie’s Rainy Day", "RainyHedgehog", false, 1, 6, S::Hedgehog, {}, Land::Forest, 0x8D6346, {}};
  // One mushroom serves pages 4 to 10. Written once, it cannot shift between pages while the
  // animals gather under it; at size 3.2 it is wide enough to be their roof.
  const Thing mushroom{S::Mushroom, 430, 770, 3.2f};
  // Hattie moves from 400 to 340 and then 330 as guests arrive, the mouse from 520 to 500 and then
  // 490, and the bird from 600 to 560, which leaves 690 for the snail. Pages 7 and 8 list the same
  // things and differ in Hattie's mood alone. The last page needs all four friends, because its
  // words count them.
  b.pages = {
      P("Hattie the hedgehog was picking apples when the sky turned grey.", Sky::Cloudy, H(250, M::Happy, 750, 1),
        {{S::AppleTree, 560, 760, 1.2f}, {S::Apple, 400, 760, 0.9f}}),
      P("Plip, plop! Big drops of rain began to fall.", Sky::Rain, H(350, M::Surprised, 750, 1),
        {{S::Apple, 520, 760, 0.9f}, {S::Apple, 580, 750, 0.9f}}),
      P("Hattie hurried off to find a dry place to hide.", Sky::Rain, H(250, M::Surprised, 750, 1),
        {{S::Puddle, 520, 770, 1}}),
      P("She crept under a big red mushroom. “Just right!”", Sky::Rain, H(400, M::Happy, 770, 0.8f), {mushroom}),
      P("Soon a mouse came running. “May I share your roof?” “Of course!”", Sky::Rain, H(340, M::Happy, 770, 0.8f),
        {mushroom, {S::Mouse, 520, 775, 0.8f, 0, true}}),
      P("Then came a wet little bird. “Is there room for one more?” “Squeeze in!”", Sky::Rain,
        H(330, M::Happy, 770, 0.8f), {mushroom, {S::Mouse, 500, 775, 0.8f, 0, true}, {S::Bird, 600, 780, 0.9f, 0, true}}),
      P("Then, very slowly, came a snail. “Is there room for me?”", Sky::Rain, H(330, M::Surprised, 770, 0.8f),
        {mushroom, {S::Mouse, 490, 775, 0.8f, 0, true}, {S::Bird, 560, 780, 0.9f, 0, true},
         {S::Snail, 690, 780, 0.6f, 0, true}}),
      P("“Oh dear,” said Hattie. “There is no room left under here!”", Sky::Rain, H(330, M::Sad, 770, 0.8f),
        {mushroom, {S::Mouse, 490, 775, 0.8f, 0, true}, {S::Bird, 560, 780, 0.9f, 0, true},
         {S::Snail, 690, 780, 0.6f, 0, true}}),
      P("But the snail just smiled. “Don’t worry. I always bring my own house!”", Sky::Rain,
        H(330, M::Laughing, 770, 0.8f), {mushroom, {S::Snail, 650, 780, 0.8f, 0, true}}),
      P("They shared Hattie’s apples and told stories until the rain stopped.", Sky::Cloudy,
        H(300, M::Laughing, 770, 0.8f), {mushroom, {S::Apple, 450, 785, 0.7f}, {S::Mouse, 560, 780, 0.8f, 0, true}}),
      P("When the sun came out, four friends went home under a bright rainbow.", Sky::Day, H(200, M::Laughing, 760, 0.9f),
        {{S::Rainbow, 390, 600, 1.3f}, {S::Mouse, 370, 770, 0.7f}, {S::Bird, 500, 770, 0.8f},
         {S::Snail, 640, 770, 0.6f}}),
  };
  return b;
}

// The voyage has three parts: the beach on pages 1 to 3, the sea on pages 4 to 9, and the island
// on pages 10 to 12, before page 13 returns to the sea. The sea pages are the ones that end in
// kSea, and a new one needs it too, since the book's own land is the beach.
Book LeoSails() {
  // Series 2 starts again at number 1, as every series must. The three colours belong to the hero,
  // and are given here because he is a child.
  Book b{"Leo Sails to Star Island", "LeoSails", false, 2, 1, S::Boy,
         {0xE0AC69, 0x4A2C17, 0x3A86FF}, Land::Beach, 0x1D70A2, {}};
  // The boat for the sea pages on which it keeps to the middle. Leo is placed separately, so
  // nothing ties him to it but matching numbers: with the boat at 390 he is at 255, 135 to its
  // left.
  const Thing boat{S::Boat, 390, 745, 1.2f, 0xE63946};
  // Pages 5 and 9 write out a boat of their own, moved left to make room for the fish and the
  // island, and Leo moves by the same amount. On page 5 the boat goes from 390 to 330 and Leo from
  // 255 to 195; on page 9 they are at 280 and 145. Keep the difference of 135, or he will no
  // longer be in the boat.
  b.pages = {
      P("Leo found a bottle on the beach, and inside it was an old map.", Sky::Day, H(330),
        {{S::Map, 520, 760, 1}, {S::Shell, 150, 770, 0.8f}}),
      P("The map showed a little island with a big gold star.", Sky::Day, H(260, M::Surprised),
        {{S::Map, 500, 760, 1.6f}, {S::Island, 620, 520, 0.6f}}),
      P("“I will sail there!” said Leo, and he pushed his little boat into the waves.", Sky::Day, H(200, M::Laughing),
        {{S::Boat, 530, 700, 1, 0xE63946}}),
      P("The wind filled the sail, and the boat raced across the sea.", Sky::Day, H(255, M::Laughing, 715, 0.6f),
        {boat, {S::Cloud, 620, 220, 0.8f}}, kSea),
      P("A fish jumped out of the water. “Where are you going, Leo?”", Sky::Day, H(195, M::Surprised, 715, 0.6f),
        {{S::Boat, 330, 745, 1.2f, 0xE63946}, {S::Fish, 620, 600, 0.8f, 0, true}}, kSea),
      P("“To Star Island!” Leo called, and the fish swam along beside him.", Sky::Day, H(255, M::Happy, 715, 0.6f),
        {boat, {S::Fish, 640, 760, 0.6f, 0, true}}, kSea),
      P("Then dark clouds rolled in, and the waves grew tall.", Sky::Cloudy, H(255, M::Surprised, 715, 0.6f),
        {boat, {S::Wave, 150, 770, 1.2f}, {S::Wave, 650, 760, 1}}, kSea),
      P("Leo held on tight. “I am brave,” he whispered. “I am brave.”", Sky::Rain, H(255, M::Sad, 715, 0.6f),
        {boat, {S::Wave, 130, 760, 1.3f}, {S::Wave, 660, 770, 1.3f}}, kSea),
      P("At last the clouds opened, and there was the island!", Sky::Day, H(145, M::Laughing, 715, 0.6f),
        {{S::Boat, 280, 745, 1.2f, 0xE63946}, {S::Island, 600, 600, 1}}, kSea),
      P("Leo walked along the sand, following the map.", Sky::Day, H(300, M::Happy),
        {{S::PalmTree, 600, 720, 1.3f}, {S::Map, 150, 780, 0.7f}, {S::Castle, 480, 780, 0.8f},
         {S::Bucket, 560, 785, 0.6f, 0x4EA8DE}}),
      P("Under a palm tree he dug and dug, and he found a box of shells.", Sky::Day, H(250, M::Surprised),
        {{S::PalmTree, 560, 700, 1.3f}, {S::Gift, 460, 770, 1, 0xB07D48}, {S::Shell, 560, 780, 0.7f}}),
      P("Every shell was shaped like a star. “This is the treasure!”", Sky::Day, H(300, M::Laughing),
        {{S::Star, 470, 760, 1.2f, 0xFFB4A2}, {S::Star, 560, 740, 1, 0xFFD166}, {S::Star, 640, 770, 0.9f, 0xF4A261}}),
      P("Leo sailed home at sunset, with a star shell for everyone he loved.", Sky::Evening,
        H(255, M::Happy, 715, 0.6f), {boat, {S::Bird, 600, 280, 0.7f, 0, true}}, kSea),
  };
  return b;
}

// Maya's height number carries the climb. She is raised to 690 on the bridge, 720 on the rock and
// 700 on the way up, and reaches 335 at the top on page 9. Pages on level ground leave the number
// out.
Book MayaHill() {
  // Second in series 2, straight after Leo's book. Taking that book out would leave this series
  // starting at 2, which the library check refuses, so this number would have to become 1.
  Book b{"Maya Climbs the Big Hill", "MayaHill", false, 2, 2, S::Girl,
         {0x8D5524, 0x2B1B10, 0xFFB703}, Land::Hills, 0x6A994E, {}};
  // On pages 9 and 10 Maya must stand on the peak, whose place depends on the mountain's size. She
  // is 20 times that size to the left of its centre: 1.6 gives 32, so 390 becomes 358, and 1.3
  // gives 26, so 250 becomes 224. Her height follows in the same way, about 291 times the size
  // above 800: 335 and 420. Resizing a mountain means working out both numbers again.
  b.pages = {
      P("Maya looked up at the big hill behind her house. “Today I will climb to the top!”", Sky::Morning,
        H(250, M::Happy), {{S::House, 560, 720, 0.9f}}),
      P("She packed a basket with apples and waved goodbye to Mum.", Sky::Morning, H(260, M::Happy),
        {{S::Basket, 380, 770, 0.8f}, {S::Mum, 560, 740, 1, 0, true}}),
      P("The path went up through a field of tall yellow flowers.", Sky::Day, H(390, M::Laughing),
        {{S::Flower, 150, 760, 1.2f, 0xFFD23F}, {S::Flower, 230, 780, 1, 0xFFD23F}, {S::Flower, 560, 770, 1.1f, 0xFFD23F},
         {S::Flower, 650, 760, 1.3f, 0xFFD23F}}),
      P("She crossed a wooden bridge over a bubbling stream.", Sky::Day, H(390, M::Happy, 690),
        {{S::Pond, 390, 780, 1.6f}, {S::Bridge, 390, 760, 1.2f}}),
      P("A sheep stood on the rocks. “Baa! The top is still far away!”", Sky::Day, H(250, M::Surprised),
        {{S::Rock, 560, 770, 1.4f}, {S::Sheep, 560, 720, 0.8f, 0, true}}),
      P("Maya’s legs grew tired, so she sat on a rock to rest.", Sky::Day, H(390, M::Sleepy, 720),
        {{S::Rock, 390, 780, 1.3f}, {S::Basket, 540, 780, 0.7f}}),
      P("A butterfly landed on her basket. “Keep going, you are nearly there!”", Sky::Day, H(300, M::Happy),
        {{S::Basket, 480, 770, 0.9f}, {S::Butterfly, 480, 680, 0.8f}}),
      P("Up, up, up she went, one step and then another.", Sky::Day, H(390, M::Happy, 700),
        {{S::Rock, 150, 760, 1}, {S::Rock, 630, 770, 0.8f}}),
      P("At last Maya stood on the very top of the big hill!", Sky::Day, H(358, M::Laughing, 335, 1.1f),
        {{S::Mountain, 390, 800, 1.6f, 0x8DB36A}}),
      P("She could see her house, the bridge and the fields, all tiny and far below.", Sky::Day,
        H(224, M::Surprised, 420, 1), {{S::Mountain, 250, 800, 1.3f, 0x8DB36A}, {S::House, 560, 760, 0.3f},
                                    {S::Bridge, 650, 780, 0.3f}, {S::Tree, 470, 770, 0.3f}}),
      P("Maya ate an apple in the wind, and she smiled all the way down the hill.", Sky::Evening, H(330, M::Laughing),
        {{S::Apple, 470, 770, 1}, {S::House, 620, 680, 0.6f}}),
  };
  return b;
}

// The garden grows from page to page in the same strip of ground: bare soil on pages 3 to 5,
// sprouts on page 8, small plants on page 9 and large ones on page 10. Pages put in between must
// keep to that order.
Book GrandpaGarden() {
  // The sole book of series 3, so its number has to be 1. It shares a hero shape with Leo's book,
  // and the three colours give Noah a look of his own.
  Book b{"Noah and Grandpa Plant a Garden", "GrandpaGarden", false, 3, 1, S::Boy,
         {0xF1C27D, 0xA0522D, 0x52B788}, Land::Garden, 0xBC4749, {}};
  // Six pages share Grandpa at 560, with his flag set because he stands to the right of Noah and
  // talks to him. Other things on those pages have to fit around that spot.
  const Thing grandpa{S::Grandpa, 560, 745, 1, 0, true};
  // The heaps of soil are rocks at half size in brown, 0x8B5E34. Page 4 has three of them, 110
  // apart at 440, 550 and 660, to match the seeds counted in the words. The tomato plants grow
  // from about 1 on page 9 to 1.3 on page 10, where two take the place of three.
  b.pages = {
      P("Noah was staying with Grandpa for the whole summer.", Sky::Day, H(250, M::Happy),
        {{S::House, 540, 660, 0.9f}, grandpa}),
      P("“Let’s grow a garden,” said Grandpa, “from tiny seeds.”", Sky::Day, H(250, M::Surprised), {grandpa}),
      P("They dug the soil and made neat little rows.", Sky::Day, H(230, M::Happy),
        {grandpa, {S::Rock, 400, 775, 0.5f, 0x8B5E34}}),
      P("Noah dropped in the seeds, one, two, three, and covered them up.", Sky::Day, H(300, M::Happy),
        {{S::Rock, 440, 775, 0.5f, 0x8B5E34}, {S::Rock, 550, 775, 0.5f, 0x8B5E34}, {S::Rock, 660, 775, 0.5f, 0x8B5E34}}),
      P("Every morning Noah watered the rows with his blue watering can.", Sky::Morning, H(250, M::Happy),
        {{S::Watering, 400, 690, 0.9f}, {S::Rock, 560, 775, 0.5f, 0x8B5E34}, {S::Rock, 670, 775, 0.5f, 0x8B5E34}}),
      P("He waited and waited. “When will they grow, Grandpa?”", Sky::Cloudy, H(250, M::Sad), {grandpa}),
      P("“Plants need sun, rain and time,” said Grandpa. “Just like you.”", Sky::Day, H(250, M::Happy),
        {grandpa, {S::Sun, 560, 330, 0.9f}}),
      P("One morning Noah shouted, “Grandpa, look! Little green sprouts!”", Sky::Morning, H(250, M::Surprised),
        {{S::Sprout, 420, 780, 1}, {S::Sprout, 520, 780, 1}, {S::Sprout, 620, 780, 1}}),
      P("The sprouts grew into plants, and the plants grew taller than Noah’s knees.", Sky::Day, H(220, M::Laughing),
        {{S::Tomato, 420, 770, 0.9f}, {S::Tomato, 540, 770, 1}, {S::Tomato, 660, 770, 0.9f}}),
      P("Then one day there were tomatoes, red and round and shiny.", Sky::Day, H(220, M::Laughing),
        {{S::Tomato, 420, 770, 1.3f}, {S::Tomato, 600, 770, 1.3f}}),
      P("Grandma came out with a big basket. “What a harvest!”", Sky::Day, H(200, M::Happy),
        {{S::Grandma, 580, 745, 1, 0, true}, {S::Basket, 400, 770, 1.1f}}),
      P("That evening the whole family ate a salad from Noah’s garden.", Sky::Evening, H(160, M::Laughing),
        {{S::Blanket, 390, 790, 1.4f}, {S::Mum, 320, 760, 0.85f}, {S::Dad, 470, 760, 0.85f, 0, true},
         {S::Grandma, 620, 760, 0.85f, 0, true}, {S::Basket, 390, 800, 0.6f}}),
      P("“Next summer, let’s grow carrots too!” said Noah. Grandpa laughed. “It’s a deal.”", Sky::Evening,
        H(250, M::Laughing), {grandpa, {S::Carrot, 400, 780, 0.8f}}),
  };
  return b;
}

}  // namespace

// A book reaches the library through this list, so a new function above has no effect until it is
// called here. The books are built afresh on each call and handed over by value.
std::vector<Book> EnglishBooks() {
  // The order matters: the catalogue keeps it, and The Little Red Kite must stay first because the
  // reader opens the first English book when it is given none. Numbers run without gaps within a
  // series, here 1 to 6, 1 to 2 and 1, so another animal book would be number 7 of series 1.
  return {RedKite(), PipTurtle(), BunnyCarrot(), DuckHello(), SleepyBear(), RainyHedgehog(),
          LeoSails(), MayaHill(), GrandpaGarden()};
}

}  // namespace content
