// The Arabic picture books, stories of their own rather than translations of the English ones.
// Series 1: animal friends; 2: adventures; 3: home and family. The text carries every vowel
// mark a beginning reader needs (the reader can hide them for a fluent one); beside it, the page
// told in English for a family that reads both.
//
// The pictures read from right to left like the text: the hero faces left, and the first
// thing a page tells of stands on its right.

#include "library.h"

namespace content {

using S = Shape;
using M = Mood;
// P takes a page's land as a plain int in last place, so the enum values are cast once here.
// LaylaBalloon is the book that uses them, as its journey changes land on the way; the others name
// one land in their Book and leave the argument out.
constexpr int kDesert = int(Land::Desert), kSea = int(Land::Sea), kGarden = int(Land::Garden),
              kMeadow = int(Land::Meadow);

namespace {

// List order is reading order, so moving an entry changes the story. The ball drives the pictures:
// it is shown on pages 2 and 3, gone from 4 to 10, and back on 11 when the dog finds it.
Book LittleCat() {
  // The values are positional. After the two names and the flag come the series and the place in
  // it, here 1 and 1, then the hero's shape and an empty pair of braces where the child heroes
  // have three colours. The last braces leave the pages empty until the assignment below. The
  // title has no vowel marks, unlike the page text.
  Book b{"القطة الصغيرة", "LittleCat", true, 1, 1, S::Cat, {}, Land::Garden, 0xF4A259, {}};
  // Shared by pages 1, 2 and 13. Page 3 spells out its own house at x 640, right of the cat at
  // 430, because she runs left from it after the ball at 200.
  const Thing house{S::House, 230, 690, 1};
  // A thing gives shape, x, y and size, then optional values by position, so the 0 in a yarn entry
  // holds the colour's place for the true after it. Smaller y is higher: the butterfly goes from
  // 460 to 260 when it flies up. On page 11 the dog moves from 240 to 380 and the cat to 620,
  // which leaves the left free for flowers at 150 and 220 with the ball at 160.
  b.pages = {
      P("فِي بَيْتٍ صَغِيرٍ عَاشَتْ قِطَّةٌ صَغِيرَةٌ اسْمُهَا مِشْمِشُ.",
        "In a little house lived a little cat called Mishmish.",
        Sky::Day, H(540), {house}),
      P("كَانَتْ مِشْمِشُ تُحِبُّ اللَّعِبَ بِكُرَةِ الصُّوفِ الْحَمْرَاءِ.",
        "Mishmish loved to play with her red ball of wool.",
        Sky::Day, H(520, M::Laughing),
        {{S::Yarn, 300, 770, 1.1f, 0, true}, house}),
      P("ذَاتَ صَبَاحٍ تَدَحْرَجَتِ الْكُرَةُ خَارِجَ الْبَابِ، فَرَكَضَتْ مِشْمِشُ وَرَاءَهَا.",
        "One morning the ball rolled out of the door, and Mishmish ran after it.",
        Sky::Morning, H(430, M::Surprised),
        {{S::House, 640, 670, 0.9f}, {S::Yarn, 200, 780, 1, 0, true}}),
      P("وَصَلَتِ الْكُرَةُ إِلَى الْحَدِيقَةِ وَاخْتَبَأَتْ بَيْنَ الزُّهُورِ.",
        "The ball rolled into the garden and hid among the flowers.",
        Sky::Day, H(560, M::Happy),
        {{S::Flower, 180, 770, 1.3f}, {S::Flower, 260, 780, 1.1f, 0xFFD23F}, {S::Flower, 330, 770, 1.2f, 0xB983FF}}),
      P("رَأَتْ مِشْمِشُ فَرَاشَةً مُلَوَّنَةً، فَقَفَزَتْ لِتَلْعَبَ مَعَهَا.",
        "Mishmish saw a bright butterfly and jumped up to play with it.",
        Sky::Day, H(500, M::Laughing, 700),
        {{S::Butterfly, 280, 460, 1.3f}}),
      P("طَارَتِ الْفَرَاشَةُ عَالِيًا وَقَالَتْ: «أَنَا أَطِيرُ، وَأَنْتِ لَا تَطِيرِينَ!»",
        "The butterfly flew up high. “I can fly, and you can’t!”",
        Sky::Day, H(500, M::Surprised),
        {{S::Butterfly, 220, 260, 0.9f}}),
      P("ثُمَّ رَأَتْ عُصْفُورًا صَغِيرًا يُغَرِّدُ فَوْقَ الشَّجَرَةِ.",
        "Then she saw a little bird singing at the top of a tree.",
        Sky::Day, H(560, M::Happy),
        {{S::Tree, 260, 760, 1.4f}, {S::Bird, 230, 520, 1, 0, false, true}}),
      P("حَاوَلَتْ مِشْمِشُ أَنْ تَتَسَلَّقَ الشَّجَرَةَ، لَكِنَّهَا كَانَتْ عَالِيَةً جِدًّا.",
        "Mishmish tried to climb the tree, but it was much too tall.",
        Sky::Day, H(400, M::Sad, 740, 1),
        {{S::Tree, 280, 760, 1.5f}, {S::Bird, 250, 440, 0.9f, 0, false, true}}),
      P("جَاءَ الْكَلْبُ الطَّيِّبُ وَسَأَلَهَا: «عَنْ مَاذَا تَبْحَثِينَ يَا مِشْمِشُ؟»",
        "Along came the kind dog. “What are you looking for, Mishmish?”",
        Sky::Day, H(560, M::Sad),
        {{S::Dog, 240, 750, 1.1f}}),
      P("قَالَتْ مِشْمِشُ: «أَبْحَثُ عَنْ كُرَتِي الْحَمْرَاءِ، لَقَدْ ضَاعَتْ مِنِّي!»",
        "“My red ball,” said Mishmish. “I’ve lost it!”",
        Sky::Cloudy, H(540, M::Sad),
        {{S::Dog, 240, 750, 1.1f}}),
      P("شَمَّ الْكَلْبُ الْأَرْضَ ثُمَّ نَبَحَ: «هَاوْ! هَاوْ! إِنَّهَا هُنَا تَحْتَ الزُّهُورِ!»",
        "The dog sniffed the ground and barked, “Woof! Woof! It’s here, under the flowers!”",
        Sky::Day, H(620, M::Surprised),
        {{S::Dog, 380, 750, 1}, {S::Flower, 150, 770, 1.2f}, {S::Flower, 220, 780, 1, 0xFFD23F},
         {S::Yarn, 160, 790, 0.8f, 0, true}}),
      P("فَرِحَتْ مِشْمِشُ كَثِيرًا وَشَكَرَتْ صَدِيقَهَا الْكَلْبَ.",
        "Mishmish was so happy, and she thanked her friend the dog.",
        Sky::Day, H(560, M::Laughing),
        {{S::Dog, 250, 750, 1.1f}, {S::Yarn, 420, 780, 0.8f}}),
      P("وَفِي اللَّيْلِ نَامَتْ مِشْمِشُ قُرْبَ كُرَتِهَا، وَهِيَ تَحْلُمُ بِأَصْدِقَائِهَا الْجُدُدِ.",
        "That night Mishmish fell asleep beside her ball, dreaming of her new friends.",
        Sky::Night, H(480, M::Sleepy),
        {house, {S::Yarn, 640, 780, 0.8f, 0, true}}),
  };
  return b;
}

// The bird rides at an offset from the camel, and nothing links the two: with the hero at 430, 740
// the bird is at 440, 590, and with the hero at 560 it is at 570. Moving the hero on those pages
// means moving the bird as well.
Book CamelOasis() {
  Book b{"الجمل الصغير والواحة", "CamelOasis", true, 1, 2, S::Camel, {}, Land::Desert, 0xE76F51, {}};
  // Same shape as the hero, set apart by size, 1.45 against 0.9, and by a colour of her own. She
  // is on pages 1 to 3 and again on the last, which ends the journey where it began.
  const Thing mother{S::Camel, 250, 760, 1.45f, 0xC68B59, true};
  const Thing palm{S::PalmTree, 200, 740, 1.4f};
  // The last page draws the hero at 0.9 rather than 1, so the bird's offset shrinks with him: 610
  // is 130 above 740, where the other riding pages have 150. On page 10 the bird has the pond's
  // own x, 330, instead of a place on his back. The palms of page 9 are 0.7 and 0.6 and higher up,
  // so the oasis looks far off before page 10 shows one at 1.4.
  b.pages = {
      P("فِي الصَّحْرَاءِ الْوَاسِعَةِ عَاشَ جَمَلٌ صَغِيرٌ مَعَ أُمِّهِ.",
        "Out in the wide desert lived a little camel and his mother.",
        Sky::Day, H(600, M::Happy, 740, 0.9f), {mother}),
      P("فِي يَوْمٍ حَارٍّ قَالَ الْجَمَلُ الصَّغِيرُ: «أَنَا عَطْشَانُ يَا أُمِّي!»",
        "One hot day the little camel said, “Mama, I’m thirsty!”",
        Sky::Day, H(600, M::Sad, 740, 0.9f), {mother}),
      P("قَالَتْ أُمُّهُ: «خَلْفَ تِلَالِ الرَّمْلِ وَاحَةٌ فِيهَا مَاءٌ بَارِدٌ.»",
        "“Behind the sand hills there is an oasis with cool water,” said his mother.",
        Sky::Day, H(600, M::Surprised, 740, 0.9f),
        {mother, {S::Dune, 200, 560, 0.9f}}),
      P("مَشَى الْجَمَلُ الصَّغِيرُ فَوْقَ الرِّمَالِ الذَّهَبِيَّةِ، خُطْوَةً بَعْدَ خُطْوَةٍ.",
        "The little camel walked over the golden sand, step by step.",
        Sky::Day, H(430, M::Happy, 740, 1),
        {{S::Dune, 150, 600, 1}, {S::Dune, 650, 580, 0.8f}}),
      P("فِي الطَّرِيقِ قَابَلَ عُصْفُورًا صَغِيرًا يَبْحَثُ عَنْ ظِلٍّ.",
        "On the way he met a little bird looking for some shade.",
        Sky::Day, H(520, M::Happy, 740, 1),
        {{S::Bird, 220, 720, 1.2f}, {S::Rock, 220, 760, 0.9f}}),
      P("قَالَ الْعُصْفُورُ: «هَلْ أَرْكَبُ عَلَى ظَهْرِكَ؟» فَقَالَ الْجَمَلُ: «تَفَضَّلْ يَا صَدِيقِي!»",
        "“May I ride on your back?” asked the bird. “Hop on, my friend!” said the camel.",
        Sky::Day, H(430, M::Laughing, 740, 1),
        {{S::Bird, 440, 590, 0.8f, 0, true, true}}),
      P("ثُمَّ هَبَّتْ رِيحٌ قَوِيَّةٌ، فَطَارَ الرَّمْلُ فِي كُلِّ مَكَانٍ.",
        "Then a strong wind blew, and sand flew everywhere.",
        Sky::Cloudy, H(430, M::Surprised, 740, 1),
        {{S::Bird, 440, 590, 0.8f, 0, true, true}, {S::Cloud, 200, 480, 0.8f, 0xE9C48F},
         {S::Cloud, 650, 430, 0.7f, 0xE9C48F}}),
      P("أَغْمَضَ الْجَمَلُ عَيْنَيْهِ وَانْتَظَرَ حَتَّى هَدَأَتِ الرِّيحُ.",
        "The camel shut his eyes and waited for the wind to drop.",
        Sky::Cloudy, H(430, M::Sleepy, 740, 1),
        {{S::Bird, 440, 590, 0.8f, 0, true, true}}),
      P("وَلَمَّا فَتَحَ عَيْنَيْهِ رَأَى نَخْلًا أَخْضَرَ مِنْ بَعِيدٍ!",
        "When he opened them, he saw green palm trees far away!",
        Sky::Day, H(560, M::Surprised, 740, 1),
        {{S::PalmTree, 150, 600, 0.7f}, {S::PalmTree, 260, 590, 0.6f}, {S::Bird, 570, 590, 0.8f, 0, true, true}}),
      P("شَرِبَ الْجَمَلُ وَالْعُصْفُورُ مِنَ الْمَاءِ الْبَارِدِ حَتَّى ارْتَوَيَا.",
        "The camel and the bird drank the cool water until they were full.",
        Sky::Day, H(560, M::Laughing, 740, 1),
        {palm, {S::Pond, 330, 790, 1}, {S::Bird, 330, 760, 0.7f, 0, false, true}}),
      P("وَفِي الْمَسَاءِ عَادَ إِلَى أُمِّهِ وَقَالَ: «الصَّحْرَاءُ جَمِيلَةٌ، وَمَعِي صَدِيقٌ جَدِيدٌ!»",
        "That evening he came home to his mother. “The desert is beautiful, and I have a new friend!”",
        Sky::Evening,
        H(580, M::Laughing, 740, 0.9f), {mother, {S::Bird, 590, 610, 0.7f, 0, true, true}}),
  };
  return b;
}

// The hen is absent from page 3 to page 9, and the house first shows on page 9, so the pictures
// agree with Soso when he says on page 5 that he can't see his home.
Book BraveChick() {
  Book b{"الكتكوت الشجاع", "BraveChick", true, 1, 3, S::Chick, {}, Land::Meadow, 0xFFB703, {}};
  // A grown hen made from the chick shape: 1.7 beside Soso's 1.3, with her own colour. Page 11
  // repeats the entry at x 260 with the sixth value set, so a new size or colour has to be changed
  // there too.
  const Thing hen{S::Chick, 230, 760, 1.7f, 0xF5F0E6};
  // On page 1 Soso and the egg share x 470 with him 40 higher, so he seems to rise out of it.
  // Travel runs to the left, so whoever leads has the smaller x: the frog is at 280 before Soso at
  // 560, and on the mouse page the order is Soso 620, frog 420, mouse 180.
  b.pages = {
      P("خَرَجَ الْكَتْكُوتُ صُوصُو مِنْ بَيْضَتِهِ، وَنَظَرَ حَوْلَهُ بِعَيْنَيْنِ صَغِيرَتَيْنِ.",
        "Soso the chick hatched from his egg and looked around with his little eyes.",
        Sky::Morning, H(470, M::Surprised, 720, 1.3f),
        {{S::Egg, 470, 760, 1.6f}}),
      P("قَالَتْ لَهُ أُمُّهُ الدَّجَاجَةُ: «ابْقَ قَرِيبًا مِنِّي يَا صُوصُو.»",
        "“Stay close to me, Soso,” said Mother Hen.",
        Sky::Morning, H(520, M::Happy, 750, 1.3f), {hen}),
      P("لَكِنَّ صُوصُو رَأَى فَرَاشَةً صَفْرَاءَ، فَمَشَى خَلْفَهَا بَعِيدًا.",
        "But Soso saw a yellow butterfly and followed it far away.",
        Sky::Day, H(520, M::Happy, 750, 1.3f),
        {{S::Butterfly, 250, 560, 1, 0xFFD60A}}),
      P("مَشَى وَمَشَى حَتَّى وَصَلَ إِلَى بِرْكَةٍ كَبِيرَةٍ.",
        "He walked and walked until he came to a big pond.",
        Sky::Day, H(600, M::Surprised, 760, 1.3f),
        {{S::Pond, 300, 770, 1.4f}, {S::Reeds, 110, 740, 1}}),
      P("قَالَ صُوصُو: «أَيْنَ أُمِّي؟ لَا أَرَى بَيْتَنَا!»",
        "“Where is my mother?” said Soso. “I can’t see our house!”",
        Sky::Cloudy, H(420, M::Sad, 760, 1.3f), {{S::Reeds, 150, 740, 1}}),
      P("قَفَزَ ضِفْدَعٌ مِنَ الْمَاءِ وَقَالَ: «لَا تَخَفْ، أَنَا أَعْرِفُ الطَّرِيقَ.»",
        "A frog jumped out of the water. “Don’t be scared. I know the way.”",
        Sky::Day, H(580, M::Surprised, 760, 1.3f),
        {{S::Pond, 280, 780, 1.2f}, {S::Frog, 280, 760, 0.8f}}),
      P("قَالَ صُوصُو: «أَنَا صَغِيرٌ، لَكِنِّي شُجَاعٌ!» وَمَشَى خَلْفَ الضِّفْدَعِ.",
        "“I’m small, but I’m brave!” said Soso, and he followed the frog.",
        Sky::Day, H(560, M::Laughing, 760, 1.3f),
        {{S::Frog, 280, 760, 0.7f, 0, true}}),
      P("مَرَّا بِفَأْرٍ يَجْمَعُ الْحُبُوبَ، فَلَوَّحَ لَهُمَا وَقَالَ: «الْبَيْتُ قَرِيبٌ!»",
        "They passed a mouse gathering seeds. He waved and called, “Home isn’t far!”",
        Sky::Day, H(620, M::Happy, 760, 1.2f),
        {{S::Frog, 420, 760, 0.6f, 0, true}, {S::Mouse, 180, 760, 1.1f}}),
      P("وَأَخِيرًا رَأَى صُوصُو السُّورَ الْأَبْيَضَ وَالْبَيْتَ الْأَحْمَرَ.",
        "At last Soso saw the white fence and the red house.",
        Sky::Day, H(580, M::Laughing, 760, 1.3f),
        {{S::Fence, 260, 690, 1}, {S::House, 240, 640, 0.8f, 0xE76F51}}),
      P("رَكَضَتْ أُمُّهُ إِلَيْهِ وَقَالَتْ: «صُوصُو! بَحَثْتُ عَنْكَ فِي كُلِّ مَكَانٍ!»",
        "His mother ran to him. “Soso! I looked for you everywhere!”",
        Sky::Day, H(560, M::Happy, 760, 1.3f),
        {hen, {S::Fence, 620, 640, 0.8f}}),
      P("ضَمَّ صُوصُو أُمَّهُ وَقَالَ: «شُكْرًا يَا صَدِيقِي الضِّفْدَعَ!»",
        "Soso hugged his mother. “Thank you, my friend Frog!”",
        Sky::Evening, H(420, M::Laughing, 760, 1.3f),
        {{S::Chick, 260, 760, 1.7f, 0xF5F0E6, true}, {S::Frog, 620, 760, 0.7f, 0, true}}),
  };
  return b;
}

// The voice that is a nuisance in the first half is the rescue in the second, and the sky follows
// the turn: cloud on page 5, rain on 6 and 7, night on 8 and 9, morning on 10.
Book SingingFrog() {
  // The land is the pond itself, so no page lists a pond shape; BraveChick, set in a meadow, has
  // to add one.
  Book b{"الضفدع الذي أحب الغناء", "SingingFrog", true, 1, 4, S::Frog, {}, Land::Pond, 0x40916C, {}};
  // Ducklings are the chick shape at 0.4 to 0.5. On page 6 the lost one is at x 260, midway
  // between reeds at 200 and 320. On page 9 three of them at 360, 260 and 160 form a line toward
  // Croaky at 560. Sitting on the rock means sharing its x with a smaller y: he is at 400, 700
  // over a rock at 400, 760.
  b.pages = {
      P("عِنْدَ الْبِرْكَةِ الْهَادِئَةِ عَاشَ ضِفْدَعٌ صَغِيرٌ اسْمُهُ نَقْنَقٌ.",
        "By a quiet pond lived a little frog called Croaky.",
        Sky::Morning, H(400, M::Happy, 750, 1),
        {{S::Reeds, 130, 700, 1}, {S::Reeds, 660, 690, 0.8f}}),
      P("كَانَ نَقْنَقٌ يُحِبُّ الْغِنَاءَ، لَكِنَّ صَوْتَهُ كَانَ عَالِيًا جِدًّا: نَقْ! نَقْ! نَقْ!",
        "Croaky loved to sing, but his voice was very, very loud: Croak! Croak! Croak!",
        Sky::Day, H(400, M::Laughing, 750, 1),
        {{S::Reeds, 660, 690, 0.8f}}),
      P("قَالَتِ الْبَطَّةُ: «صَوْتُكَ يُوقِظُ صِغَارِي يَا نَقْنَقُ!»",
        "“Your singing wakes my ducklings, Croaky!” said Duck.",
        Sky::Day, H(560, M::Surprised, 750, 1),
        {{S::Duck, 250, 720, 0.9f}, {S::Chick, 110, 740, 0.5f}}),
      P("وَقَالَتِ السَّمَكَةُ: «صَوْتُكَ يُحَرِّكُ الْمَاءَ كُلَّهُ!»",
        "“Your voice makes the whole pond shake!” said Fish.",
        Sky::Day, H(560, M::Surprised, 750, 1),
        {{S::Fish, 240, 740, 0.9f}}),
      P("حَزِنَ نَقْنَقٌ، وَجَلَسَ وَحْدَهُ فَوْقَ حَجَرٍ.",
        "Croaky felt sad, and he sat all alone on a stone.",
        Sky::Cloudy, H(400, M::Sad, 700, 1), {{S::Rock, 400, 760, 1.5f}}),
      P("ثُمَّ هَبَّتْ عَاصِفَةٌ قَوِيَّةٌ، وَضَاعَ صِغَارُ الْبَطَّةِ بَيْنَ الْقَصَبِ.",
        "Then a big storm blew, and the ducklings got lost in the reeds.",
        Sky::Rain, H(560, M::Surprised, 750, 1),
        {{S::Reeds, 200, 730, 1.3f}, {S::Chick, 260, 760, 0.45f}, {S::Reeds, 320, 720, 1}}),
      P("نَادَتِ الْبَطَّةُ صِغَارَهَا، لَكِنَّ صَوْتَهَا كَانَ ضَعِيفًا، وَلَمْ يَسْمَعْهَا أَحَدٌ.",
        "Duck called her babies, but her voice was too soft, and no one heard her.",
        Sky::Rain, H(600, M::Sad, 750, 0.9f),
        {{S::Duck, 300, 730, 0.9f}}),
      P("قَالَ نَقْنَقٌ: «سَأُسَاعِدُكِ!» ثُمَّ غَنَّى بِأَعْلَى صَوْتِهِ: نَقْ! نَقْ! نَقْ!",
        "“I’ll help you!” said Croaky, and he sang as loud as he could: Croak! Croak! Croak!",
        Sky::Night, H(420, M::Laughing, 720, 1.2f),
        {{S::Rock, 420, 770, 1.5f}}),
      P("سَمِعَ الصِّغَارُ صَوْتَهُ مِنْ بَعِيدٍ، فَسَبَحُوا نَحْوَهُ وَاحِدًا بَعْدَ وَاحِدٍ.",
        "The ducklings heard him from far away, and one by one they swam to him.",
        Sky::Night, H(560, M::Happy, 740, 1),
        {{S::Chick, 360, 750, 0.45f}, {S::Chick, 260, 740, 0.45f}, {S::Chick, 160, 730, 0.45f}}),
      P("وَمُنْذُ ذَلِكَ الْيَوْمِ صَارَ نَقْنَقٌ مُغَنِّيَ الْبِرْكَةِ، وَكُلُّ الْأَصْدِقَاءِ يُحِبُّونَ صَوْتَهُ.",
        "From that day on, Croaky was the singer of the pond, and all his friends loved his voice.",
        Sky::Morning, H(400, M::Laughing, 750, 1),
        {{S::Duck, 620, 730, 0.7f, 0, true}, {S::Fish, 170, 760, 0.7f}, {S::Chick, 520, 760, 0.4f, 0, true}}),
  };
  return b;
}

// Three rescues in separate runs of pages: the apple on 3 to 5, the flowers on 6 to 8, the nest on
// 9 and 10. A tree is repeated with the same numbers inside its run, so one that moves on one page
// must move on the others.
Book LittleElephant() {
  Book b{"الفيل الصغير وخرطومه الطويل", "LittleElephant", true, 1, 5, S::Elephant, {}, Land::Meadow, 0x6C8EAD, {}};
  // Small edits between pages show the change. The squirrel moves from x 310 to 190 so that the
  // apple can hang at 310, before Pepper at 470. The flowers share the colour 0x9D8189 while they
  // droop, lose it once watered, and grow from about 1 to 1.3 when they give thanks. The fallen
  // bird is at y 770; put back, it is at 260, 510, just above the nest at 260, 530.
  b.pages = {
      P("كَانَ الْفِيلُ الصَّغِيرُ فُلْفُلٌ يَخْجَلُ مِنْ خُرْطُومِهِ الطَّوِيلِ.",
        "Pepper the little elephant was shy about his long trunk.",
        Sky::Day, H(450, M::Sad, 740, 1),
        {{S::Tree, 130, 700, 0.9f}, {S::Bush, 680, 720, 0.8f}}),
      P("قَالَ: «لِمَاذَا خُرْطُومِي طَوِيلٌ هَكَذَا؟ لَا أَحَدَ عِنْدَهُ خُرْطُومٌ مِثْلِي!»",
        "“Why is my trunk so long?” he said. “Nobody has a trunk like mine!”",
        Sky::Cloudy, H(450, M::Sad, 740, 1),
        {{S::Bush, 150, 720, 1}}),
      P("ذَهَبَ فُلْفُلٌ يَتَمَشَّى، فَرَأَى سِنْجَابًا حَزِينًا تَحْتَ شَجَرَةِ التُّفَّاحِ.",
        "Pepper went for a walk and found a sad squirrel under the apple tree.",
        Sky::Day, H(560, M::Surprised, 740, 0.9f),
        {{S::AppleTree, 230, 730, 1.4f}, {S::Squirrel, 310, 760, 0.7f}}),
      P("قَالَ السِّنْجَابُ: «تُفَّاحَتِي فَوْقَ الْغُصْنِ الْعَالِي، وَلَا أَسْتَطِيعُ الْوُصُولَ إِلَيْهَا.»",
        "“My apple is up on the highest branch,” said the squirrel, “and I can’t reach it.”",
        Sky::Day, H(560, M::Happy, 740, 0.9f),
        {{S::AppleTree, 230, 730, 1.4f}, {S::Squirrel, 310, 760, 0.7f}}),
      P("مَدَّ فُلْفُلٌ خُرْطُومَهُ الطَّوِيلَ، وَقَطَفَ التُّفَّاحَةَ بِسُهُولَةٍ.",
        "Pepper stretched out his long trunk and picked the apple, easy as anything.",
        Sky::Day, H(470, M::Laughing, 740, 0.9f),
        {{S::AppleTree, 230, 730, 1.4f}, {S::Apple, 310, 560, 0.9f, 0, false, true},
         {S::Squirrel, 190, 770, 0.7f}}),
      P("ثُمَّ رَأَى زُهُورًا ذَابِلَةً مِنْ شِدَّةِ الْحَرِّ.",
        "Then he saw some flowers drooping in the heat.",
        Sky::Day, H(560, M::Sad, 740, 0.9f),
        {{S::Flower, 150, 760, 1, 0x9D8189}, {S::Flower, 230, 770, 0.9f, 0x9D8189}, {S::Flower, 310, 760, 1, 0x9D8189}}),
      P("مَلَأَ فُلْفُلٌ خُرْطُومَهُ بِالْمَاءِ مِنَ الْبِرْكَةِ، وَرَشَّ الزُّهُورَ.",
        "Pepper filled his trunk with water from the pond and sprinkled the flowers.",
        Sky::Day, H(500, M::Happy, 740, 0.9f),
        {{S::Pond, 620, 790, 0.8f}, {S::Puddle, 240, 780, 1}, {S::Flower, 200, 760, 1}, {S::Flower, 280, 770, 0.9f}}),
      P("رَفَعَتِ الزُّهُورُ رُؤُوسَهَا وَقَالَتْ: «شُكْرًا يَا فُلْفُلُ!»",
        "The flowers lifted their heads. “Thank you, Pepper!”",
        Sky::Day, H(560, M::Laughing, 740, 0.9f),
        {{S::Flower, 140, 760, 1.3f}, {S::Flower, 230, 770, 1.2f, 0xFFD23F}, {S::Flower, 320, 760, 1.3f, 0xB983FF}}),
      P("ثُمَّ سَمِعَ صَوْتًا ضَعِيفًا: عُصْفُورٌ صَغِيرٌ سَقَطَ مِنْ عُشِّهِ!",
        "Then he heard a tiny cry: a baby bird had fallen out of its nest!",
        Sky::Day, H(560, M::Surprised, 740, 0.9f),
        {{S::Tree, 230, 760, 1.5f}, {S::Nest, 260, 530, 0.8f, 0, false, true}, {S::Bird, 280, 770, 0.7f}}),
      P("رَفَعَ فُلْفُلٌ الْعُصْفُورَ بِخُرْطُومِهِ، وَأَعَادَهُ إِلَى الْعُشِّ بِرِفْقٍ.",
        "Pepper lifted the little bird with his trunk and gently put it back in the nest.",
        Sky::Day, H(500, M::Happy, 740, 0.9f),
        {{S::Tree, 230, 760, 1.5f}, {S::Nest, 260, 530, 0.8f, 0, false, true},
         {S::Bird, 260, 510, 0.6f, 0, false, true}}),
      P("وَفِي الْمَسَاءِ قَالَتْ لَهُ أُمُّهُ: «خُرْطُومُكَ يُسَاعِدُ الْجَمِيعَ يَا فُلْفُلُ.»",
        "That evening his mother said, “Your trunk helps everyone, Pepper.”",
        Sky::Evening, H(610, M::Happy, 740, 0.85f),
        {{S::Elephant, 190, 760, 1.45f, 0x8C9DB0}}),
      P("ابْتَسَمَ فُلْفُلٌ، وَصَارَ يُحِبُّ خُرْطُومَهُ الطَّوِيلَ كَثِيرًا.",
        "Pepper smiled. From then on, he loved his long trunk very much.",
        Sky::Evening, H(450, M::Laughing, 740, 1),
        {{S::Star, 620, 200, 0.6f}}),
  };
  return b;
}

// Evening opens the book, seven night pages follow and morning closes it, so the sky tells of the
// same night that Suha learns to love.
Book ScaredOwl() {
  Book b{"البومة التي تخاف الظلام", "ScaredOwl", true, 1, 6, S::Owl, {}, Land::Forest, 0x3D348B, {}};
  // Stands on pages 3 and 9. Page 4 needs her in the air and writes her again at 250, 470; both
  // entries need the same 0x7F5539 for her to stay one character.
  const Thing mother{S::Owl, 230, 760, 1.4f, 0x7F5539};
  // On page 4 both owls leave the ground: Suha goes from y 740 to 520 and from size 1 to 0.8, her
  // mother from 760 to 470 and from 1.4 to 1, which keeps the mother the larger. The other owls of
  // page 2 are at 0.5 and 0.45 so that they look far away.
  b.pages = {
      P("فِي غَابَةٍ كَبِيرَةٍ عَاشَتْ بُومَةٌ صَغِيرَةٌ اسْمُهَا سُهَى.",
        "In a big forest lived a little owl called Suha.",
        Sky::Evening, H(500, M::Happy, 740, 1),
        {{S::Tree, 230, 760, 1.3f}}),
      P("كُلُّ الْبُومِ يُحِبُّ اللَّيْلَ، أَمَّا سُهَى فَكَانَتْ تَخَافُ الظَّلَامَ.",
        "All owls love the night, but Suha was afraid of the dark.",
        Sky::Night, H(450, M::Sad, 740, 1),
        {{S::Owl, 150, 640, 0.5f}, {S::Owl, 660, 620, 0.45f, 0, true}}),
      P("قَالَتْ أُمُّهَا: «تَعَالَيْ نَطِرْ مَعًا، وَسَأُرِيكِ شَيْئًا جَمِيلًا.»",
        "“Come and fly with me,” said her mother. “I will show you something lovely.”",
        Sky::Night, H(540, M::Surprised, 740, 1), {mother}),
      P("طَارَتَا فَوْقَ الْأَشْجَارِ، وَكَانَ الْقَمَرُ يُضِيءُ الطَّرِيقَ.",
        "They flew over the trees, and the moon lit their way.",
        Sky::Night, H(480, M::Happy, 520, 0.8f),
        {{S::Owl, 250, 470, 1, 0x7F5539}}),
      P("رَأَتْ سُهَى نُجُومًا كَثِيرَةً تَلْمَعُ مِثْلَ حَبَّاتِ السُّكَّرِ.",
        "Suha saw lots of stars, sparkling like grains of sugar.",
        Sky::Night, H(450, M::Laughing, 740, 1),
        {{S::Star, 150, 300, 1}, {S::Star, 300, 220, 0.8f}, {S::Star, 480, 300, 1.1f}, {S::Star, 300, 400, 0.7f}}),
      P("وَرَأَتْ فِي بَيْتٍ بَعِيدٍ فَانُوسًا صَغِيرًا يُضِيءُ النَّافِذَةَ.",
        "In a faraway house she saw a little lantern glowing in the window.",
        Sky::Night, H(560, M::Happy, 740, 1),
        {{S::House, 250, 700, 0.9f}, {S::Lantern, 380, 760, 1}}),
      P("قَالَتْ سُهَى: «اللَّيْلُ لَيْسَ مُظْلِمًا كَمَا ظَنَنْتُ!»",
        "“The night isn’t as dark as I thought!” said Suha.",
        Sky::Night, H(450, M::Surprised, 740, 1.1f),
        {{S::Star, 620, 300, 0.8f}}),
      P("وَسَمِعَتِ الضَّفَادِعَ تُغَنِّي عِنْدَ الْبِرْكَةِ، وَالرِّيحَ تَهْمِسُ بَيْنَ الْأَوْرَاقِ.",
        "She heard the frogs singing by the pond and the wind whispering in the leaves.",
        Sky::Night, H(580, M::Laughing, 740, 1),
        {{S::Pond, 270, 790, 1}, {S::Frog, 220, 770, 0.6f}, {S::Frog, 340, 780, 0.5f, 0, true}}),
      P("وَمُنْذُ تِلْكَ اللَّيْلَةِ صَارَتْ سُهَى تُحِبُّ اللَّيْلَ، وَتَعُدُّ النُّجُومَ حَتَّى الصَّبَاحِ.",
        "Ever since that night, Suha has loved the dark, and she counts the stars until morning.",
        Sky::Morning, H(450, M::Sleepy, 740, 1),
        {{S::Tree, 230, 760, 1.3f}, mother}),
  };
  return b;
}

// Pages 3 to 12 are in the basket, and three helpers build them: inBasket places Layla, ride
// places Grandpa and the balloon, and with adds the scenery. The two position helpers must get the
// same x and y on a page, or Layla leaves the basket.
Book LaylaBalloon() {
  Book b{"ليلى والمنطاد الأحمر", "LaylaBalloon", true, 2, 1, S::Girl, {0xC68B59, 0x1B1B1E, 0xF15BB5}, Land::Meadow,
         0xD62828, {}};
  // Layla rides in the basket: drawn small just behind its rim, her grandfather beside her.
  auto ride = [](float x, float y) {
    // For ride(400, 560) Grandpa is at 372, 544 and the balloon at 400, 560. The offsets fit the
    // balloon's size of 1.2, so another size needs new ones. The float parameters matter: x - 28
    // goes into braces, where a run-time int would be refused as narrowing.
    return std::vector<Thing>{{S::Grandpa, x - 28, y - 16, 0.4f, 0, true}, {S::Balloon, x, y, 1.2f, 0, false, true}};
  };
  // H takes the mood between x and y. For 400, 560 Layla is at 414, 546, which is 42 to the right
  // of Grandpa, so the two stand side by side.
  auto inBasket = [](float x, float y, Mood mood) { return H(x + 14, mood, y - 14, 0.45f); };
  // The first list comes in by value, so the temporary from ride can be extended without copying
  // it. The spelled-out initializer_list type lets the pages pass plain braces, which an auto
  // parameter could not deduce.
  auto with = [](std::vector<Thing> a, std::initializer_list<Thing> more) {
    // Adding at the end keeps Grandpa and the balloon first, with the scenery after them.
    a.insert(a.end(), more);
    return a;
  };
  // Height tells the flight: y falls from 560 to 450 over the desert and is 770 at the landing.
  // The cloud shrinks from 2.3 to 1.3 while the balloon moves from x 480 to 560, so the gap grows
  // from 260 to 340 as they fly around it. Pages 1, 2 and 13 write the balloon out, because ride
  // would put Grandpa in it and fix its size at 1.2.
  b.pages = {
      P("وَجَدَتْ لَيْلَى مِنْطَادًا أَحْمَرَ كَبِيرًا فِي حَدِيقَةِ جَدِّهَا.",
        "Layla found a big red balloon in her grandpa’s garden.",
        Sky::Day, H(560, M::Surprised),
        {{S::Balloon, 260, 770, 1.5f}}, kGarden),
      P("قَالَ جَدُّهَا: «هَيَّا يَا لَيْلَى، سَنَطِيرُ الْيَوْمَ فَوْقَ الْبِلَادِ!»",
        "“Come on, Layla,” said Grandpa. “Today we are going to fly over the land!”",
        Sky::Day, H(580, M::Laughing),
        {{S::Grandpa, 380, 745, 1, 0, true}, {S::Balloon, 170, 770, 1.3f}}, kGarden),
      P("رَكِبَتْ لَيْلَى السَّلَّةَ، وَارْتَفَعَ الْمِنْطَادُ بِبُطْءٍ فَوْقَ الْأَشْجَارِ.",
        "Layla climbed into the basket, and the balloon rose slowly over the trees.",
        Sky::Day, inBasket(400, 560, M::Laughing),
        with(ride(400, 560), {{S::Tree, 150, 760, 1}, {S::Tree, 640, 770, 1.1f}})),
      P("وَمِنْ فَوْقُ رَأَتِ الْبُيُوتَ صَغِيرَةً مِثْلَ عُلَبِ الْكِبْرِيتِ.",
        "From up high, the houses looked as small as matchboxes.",
        Sky::Day, inBasket(420, 470, M::Surprised),
        with(ride(420, 470), {{S::House, 180, 720, 0.35f}, {S::House, 300, 760, 0.3f, 0xBDE0FE},
                              {S::House, 600, 740, 0.35f, 0xFFAFCC}})),
      P("طَارَ الْمِنْطَادُ فَوْقَ الصَّحْرَاءِ، فَرَأَتْ لَيْلَى جِمَالًا تَمْشِي فِي صَفٍّ طَوِيلٍ.",
        "The balloon flew over the desert, and Layla saw camels walking in a long line.",
        Sky::Day, inBasket(450, 450, M::Happy),
        with(ride(450, 450), {{S::Camel, 180, 740, 0.45f, 0, true}, {S::Camel, 300, 750, 0.45f, 0, true},
                              {S::Camel, 420, 760, 0.45f, 0, true}}),
        kDesert),
      P("لَوَّحَ لَهَا جَمَلٌ صَغِيرٌ بِذَيْلِهِ، فَضَحِكَتْ لَيْلَى.",
        "A baby camel waved its tail at her, and Layla laughed.",
        Sky::Day, inBasket(450, 450, M::Laughing),
        with(ride(450, 450), {{S::Camel, 220, 760, 0.7f}}), kDesert),
      P("ثُمَّ وَصَلَا إِلَى الْبَحْرِ الْأَزْرَقِ، وَكَانَتِ الْأَمْوَاجُ تَلْمَعُ تَحْتَ الشَّمْسِ.",
        "Then they reached the blue sea, where the waves sparkled in the sun.",
        Sky::Day, inBasket(420, 460, M::Happy),
        with(ride(420, 460), {{S::Boat, 200, 720, 0.5f}}), kSea),
      P("قَفَزَتْ سَمَكَةٌ مِنَ الْمَاءِ وَقَالَتْ: «مَرْحَبًا يَا لَيْلَى!»",
        "A fish leapt out of the water. “Hello, Layla!”",
        Sky::Day, inBasket(480, 470, M::Laughing),
        with(ride(480, 470), {{S::Fish, 220, 650, 0.9f}}), kSea),
      P("وَفَجْأَةً ظَهَرَتْ غَيْمَةٌ رَمَادِيَّةٌ كَبِيرَةٌ.",
        "Suddenly a big grey cloud appeared.",
        Sky::Cloudy, inBasket(480, 520, M::Surprised),
        with(ride(480, 520), {{S::Cloud, 220, 380, 2.3f, 0x8D99AE}}), kSea),
      P("قَالَ جَدُّهَا: «لَا تَخَافِي، سَنَطِيرُ حَوْلَهَا.»",
        "“Don’t be afraid,” said Grandpa. “We’ll fly around it.”",
        Sky::Cloudy, inBasket(560, 520, M::Happy),
        with(ride(560, 520), {{S::Cloud, 220, 300, 1.3f, 0x8D99AE}}), kMeadow),
      P("وَوَرَاءَ الْغَيْمَةِ ظَهَرَ قَوْسُ قُزَحَ بِأَلْوَانٍ كَثِيرَةٍ.",
        "Behind the cloud was a rainbow of many colours.",
        Sky::Day, inBasket(560, 480, M::Laughing),
        with(ride(560, 480), {{S::Rainbow, 280, 620, 1}}), kMeadow),
      P("وَعِنْدَ الْغُرُوبِ هَبَطَ الْمِنْطَادُ فِي حَدِيقَةِ الْبَيْتِ.",
        "At sunset the balloon came down in the garden at home.",
        Sky::Evening, inBasket(400, 770, M::Happy),
        with(ride(400, 770), {{S::House, 640, 660, 0.7f}}), kGarden),
      P("قَالَتْ لَيْلَى: «كَانَتْ أَجْمَلَ رِحْلَةٍ فِي حَيَاتِي! مَتَى نَطِيرُ مَرَّةً أُخْرَى؟»",
        "“That was the best trip ever!” said Layla. “When can we fly again?”",
        Sky::Evening, H(540, M::Laughing),
        {{S::Grandpa, 360, 745, 1, 0, true}, {S::Balloon, 150, 770, 1.1f}}, kGarden),
  };
  return b;
}

// Being lost is told by what is absent. Dad is missing from page 4 to 9 and the tent from 3 to 10,
// so page 6 can say that Karim sees no tent, and on page 9 Dad is a voice without a picture.
Book KarimForest() {
  Book b{"كريم في الغابة", "KarimForest", true, 2, 2, S::Boy, {0xD9A066, 0x2B1B10, 0xF77F00}, Land::Forest, 0x2D6A4F,
         {}};
  // He keeps this spot on pages 1, 3, 10 and 11, with Karim to his right, so the props are placed
  // around him: the fire at 420 or 400 falls between the two, the lantern at 180 on his far side.
  const Thing dad{S::Dad, 260, 745, 1};
  // Karim stays at x 420 on pages 6, 7 and 8, and the rock at 620, 770 on 7 and 8, because the
  // text tells him to stay where he is; moving either would contradict it. The owl of page 9 is at
  // y 540 in a tree at 760 and has the seventh value set, as the birds in the trees of LittleCat
  // and LittleElephant do.
  b.pages = {
      P("ذَهَبَ كَرِيمٌ مَعَ أَبِيهِ فِي رِحْلَةٍ إِلَى الْغَابَةِ.",
        "Karim went on a trip to the forest with his dad.",
        Sky::Morning, H(540), {dad}),
      P("نَصَبَا خَيْمَةً صَغِيرَةً تَحْتَ شَجَرَةٍ كَبِيرَةٍ.",
        "They put up a little tent under a big tree.",
        Sky::Day, H(600, M::Laughing), {{S::Tree, 250, 650, 1.3f}, {S::Tent, 330, 740, 1.2f}}),
      P("جَمَعَ كَرِيمٌ الْحَطَبَ، وَأَشْعَلَ أَبُوهُ نَارًا دَافِئَةً.",
        "Karim gathered sticks, and Dad lit a warm fire.",
        Sky::Evening, H(580), {dad, {S::Campfire, 420, 770, 0.9f}}),
      P("ثُمَّ مَشَى كَرِيمٌ يَبْحَثُ عَنِ الْفُطْرِ بَيْنَ الْأَشْجَارِ.",
        "Then Karim went looking for mushrooms among the trees.",
        Sky::Day, H(560),
        {{S::Mushroom, 250, 770, 0.9f}, {S::Mushroom, 330, 780, 0.6f, 0xF4A261}}),
      P("رَأَى أَرْنَبًا أَبْيَضَ يَقْفِزُ، فَتَبِعَهُ بَعِيدًا بَعِيدًا.",
        "He saw a white rabbit hopping, and he followed it far, far away.",
        Sky::Day, H(560, M::Laughing), {{S::Rabbit, 220, 760, 0.7f}}),
      P("نَظَرَ كَرِيمٌ حَوْلَهُ فَلَمْ يَجِدِ الْخَيْمَةَ. لَقَدْ ضَلَّ الطَّرِيقَ!",
        "Karim looked around, but he could not see the tent. He was lost!",
        Sky::Evening, H(420, M::Sad),
        {{S::Bush, 160, 740, 1}, {S::Mushroom, 640, 770, 0.5f}}),
      P("تَذَكَّرَ كَرِيمٌ كَلَامَ أَبِيهِ: «إِذَا ضِعْتَ، فَابْقَ فِي مَكَانِكَ وَنَادِ بِصَوْتٍ عَالٍ.»",
        "Karim remembered what Dad had told him: “If you get lost, stay where you are and call out loud.”",
        Sky::Evening, H(420, M::Surprised),
        {{S::Rock, 620, 770, 0.8f}}),
      P("وَقَفَ كَرِيمٌ وَنَادَى: «بَابَا! بَابَا! أَنَا هُنَا!»",
        "So Karim stood still and called, “Dad! Dad! I’m here!”",
        Sky::Night, H(420, M::Laughing),
        {{S::Rock, 620, 770, 0.8f}, {S::Tree, 180, 700, 1, 0x2D5A3D}}),
      P("رَدَّتْ عَلَيْهِ بُومَةٌ مِنْ فَوْقِ الشَّجَرَةِ: «هُو! هُو!» ثُمَّ سَمِعَ صَوْتَ أَبِيهِ.",
        "An owl answered from the tree, “Hoo! Hoo!” And then he heard his dad’s voice.",
        Sky::Night, H(560, M::Surprised),
        {{S::Tree, 230, 760, 1.4f, 0x2D5A3D}, {S::Owl, 260, 540, 0.5f, 0, false, true}}),
      P("جَاءَ أَبُوهُ يَحْمِلُ فَانُوسًا، وَضَمَّهُ بِقُوَّةٍ.",
        "Dad came with a lantern and gave him a big hug.",
        Sky::Night, H(520, M::Happy), {dad, {S::Lantern, 180, 770, 0.8f}}),
      P("جَلَسَا قُرْبَ النَّارِ يَعُدَّانِ النُّجُومَ، وَقَالَ كَرِيمٌ: «غَدًا سَأَبْقَى قَرِيبًا مِنْكَ يَا بَابَا.»",
        "They sat by the fire counting the stars. “Tomorrow I’ll stay close to you, Dad,” said Karim.",
        Sky::Night, H(540, M::Happy),
        {dad, {S::Campfire, 400, 780, 0.9f}, {S::Tent, 690, 640, 0.7f}}),
  };
  return b;
}

// Told in the first person, so the hero is the narrator and the text gives her no name. Pages 1 to
// 6 prepare the present and 7 to 11 are the visit.
Book GrandmaGift() {
  // The first of her three colours, 0xE0AC69, is also given to her brother on pages 6 and 7, so a
  // change here has to be made there too if they are to match.
  Book b{"هدية لجدتي", "GrandmaGift", true, 3, 1, S::Girl, {0xE0AC69, 0x6F4518, 0x9D4EDD}, Land::Garden, 0xC9184A,
         {}};
  // Used on pages 9 to 11; page 8 writes her at x 330 instead, to stand beside the house at 200.
  const Thing grandma{S::Grandma, 250, 745, 1};
  // Props carry the preparation into the visit: the cake has the same place and size when it is
  // baked and when the candles are blown out, and the card of page 4 comes back smaller on page
  // 10. Grandma's house is 0xBDE0FE on both pages 7 and 8, which tells it from the house of page
  // 1. The picked flowers are listed in the order of the text: red, yellow, white.
  b.pages = {
      P("غَدًا عِيدُ مِيلَادِ جَدَّتِي، وَأُرِيدُ أَنْ أَصْنَعَ لَهَا هَدِيَّةً.",
        "Tomorrow is Grandma’s birthday, and I want to make her a present.",
        Sky::Day, H(560), {{S::House, 230, 680, 0.9f}}),
      P("قَالَتْ أُمِّي: «أَجْمَلُ هَدِيَّةٍ هِيَ الَّتِي نَصْنَعُهَا بِأَيْدِينَا.»",
        "“The best presents are the ones we make ourselves,” said Mum.",
        Sky::Day, H(580, M::Surprised), {{S::Mum, 280, 745, 1}}),
      P("قَطَفْتُ مِنَ الْحَدِيقَةِ زُهُورًا حَمْرَاءَ وَصَفْرَاءَ وَبَيْضَاءَ.",
        "I picked red, yellow and white flowers in the garden.",
        Sky::Day, H(560, M::Laughing),
        {{S::Flower, 180, 770, 1.2f, 0xE63946}, {S::Flower, 260, 780, 1.1f, 0xFFD23F},
         {S::Flower, 340, 770, 1.2f, 0xFFFFFF}}),
      P("وَرَسَمْتُ لَهَا بِطَاقَةً عَلَيْهَا قَلْبٌ كَبِيرٌ.",
        "I drew her a card with a big heart on it.",
        Sky::Day, H(560, M::Happy), {{S::Card, 300, 770, 1.3f}}),
      P("وَسَاعَدَنِي أَبِي فِي صُنْعِ كَعْكَةٍ بِالْفَرَاوِلَةِ.",
        "Dad helped me bake a strawberry cake.",
        Sky::Day, H(580, M::Laughing),
        {{S::Dad, 250, 745, 1}, {S::Cake, 420, 790, 0.9f}}),
      P("وَلَفَّ أَخِي الصَّغِيرُ الْهَدِيَّةَ بِوَرَقٍ مُلَوَّنٍ.",
        "My little brother wrapped the present in bright paper.",
        Sky::Day, H(580, M::Happy),
        {{S::Boy, 300, 760, 0.75f, 0xE0AC69}, {S::Gift, 430, 780, 0.9f}}),
      P("فِي الصَّبَاحِ ذَهَبْنَا جَمِيعًا إِلَى بَيْتِ جَدَّتِي.",
        "In the morning we all went to Grandma’s house.",
        Sky::Morning, H(640, M::Happy, 740, 0.9f),
        {{S::House, 200, 680, 0.9f, 0xBDE0FE}, {S::Mum, 380, 745, 0.9f}, {S::Dad, 500, 745, 0.9f},
         {S::Boy, 740, 760, 0.6f, 0xE0AC69}}),
      P("فَتَحَتْ جَدَّتِي الْبَابَ وَقَالَتْ: «يَا لَهَا مِنْ مُفَاجَأَةٍ جَمِيلَةٍ!»",
        "Grandma opened the door. “What a lovely surprise!”",
        Sky::Morning, H(560, M::Laughing),
        {{S::House, 200, 690, 1, 0xBDE0FE}, {S::Grandma, 330, 745, 1}}),
      P("غَنَّيْنَا لَهَا مَعًا، فَأَطْفَأَتِ الشُّمُوعَ وَهِيَ تَضْحَكُ.",
        "We sang to her together, and she blew out the candles, laughing.",
        Sky::Day, H(580, M::Laughing),
        {grandma, {S::Cake, 420, 790, 0.9f}}),
      P("قَالَتْ جَدَّتِي: «أُحِبُّكُمْ كَثِيرًا، أَنْتُمْ أَجْمَلُ هَدِيَّةٍ!»",
        "“I love you all so much,” said Grandma. “You are the best present of all!”",
        Sky::Day, H(600, M::Happy),
        {grandma, {S::Mum, 430, 745, 0.9f}, {S::Card, 160, 790, 0.6f}}),
      P("وَفِي الْمَسَاءِ جَلَسْنَا فِي الْحَدِيقَةِ نَشْرَبُ الشَّايَ وَنَسْمَعُ حِكَايَاتِ جَدَّتِي.",
        "In the evening we sat in the garden, drinking tea and listening to Grandma’s stories.",
        Sky::Evening, H(600, M::Happy),
        {{S::Blanket, 390, 790, 1.4f}, grandma, {S::Cup, 420, 790, 0.6f}}),
  };
  return b;
}

}  // namespace

// The builders are in an unnamed namespace, so a new book stays out of reach until it is added to
// this list. Each call builds all nine books anew and hands them to the caller.
std::vector<Book> ArabicBooks() {
  // The order comes from this list alone; the numbers inside each Book are not consulted. It runs
  // by series and then by place, 1-1 to 1-6, then 2-1, 2-2 and 3-1, so a new book has to be put in
  // its place by hand.
  return {LittleCat(), CamelOasis(),   BraveChick(),  SingingFrog(), LittleElephant(),
          ScaredOwl(), LaylaBalloon(), KarimForest(), GrandmaGift()};
}

}  // namespace content
