// Writes the app's sounds into a resource folder, as 16-bit mono WAV files at
// "<theme>/<language>/Sounds/<name>.wav" for every theme and language, which is where the
// audio directory's links look for them:
//
//   generate_sounds <resources dir> [espeak-ng program]
//
// Voice prompts are spoken by espeak-ng in the folder's language (a little higher for the
// Meadow theme, so a theme change can be heard). The feedback sounds are synthesised: a
// soft paper rustle for a page turn, a two-note chime for a star, a short tap for a button.
// Everything is deterministic: the same build makes the same files.
//
// espeak-ng is started directly with its arguments (no shell), so prompt texts are never
// read as commands.

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Theme {
  const char* name;
  int pitch;  // espeak-ng's 0..99, 50 by default
};
constexpr Theme kThemes[] = {{"Boy", 45}, {"Meadow", 62}};

struct Prompt {
  const char* file;
  const char* english;
  const char* arabic;
};
constexpr Prompt kPrompts[] = {
    {"SalamAlaikom", "Salam alaikum! Welcome to Hikaya.", "السلام عليكم! أهلا بكم في حكاية."},
    {"SelectCharacter", "Choose your character.", "اختر شخصيتك."},
    {"LanguageArabic", "Arabic.", "العربية."},
    {"LanguageEnglish", "English.", "الإنجليزية."},
    {"PlayColorBook", "Let's colour the book!", "هيا نلون الكتاب!"},
};

bool WriteWav(const fs::path& file, const std::vector<float>& samples) {
  std::string out;
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&out](uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
  };
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  out += "RIFF";
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(dataBytes);
  for (float s : samples) {
    const float clipped = std::fmax(-1.0f, std::fmin(1.0f, s));
    u16(uint16_t(int16_t(std::lround(clipped * 32767.0f))));
  }
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream << out;
  return bool(stream);
}

// Paper: noise through a band of a few hundred hertz to a few kilohertz, in two soft
// swishes as the sheet lifts and lands.
std::vector<float> PageRustle() {
  const int n = int(0.42 * kRate);
  std::vector<float> out(size_t(n), 0.0f);
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  float low = 0, lowOfLow = 0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    const float white = noise(random);
    low += 0.35f * (white - low);             // keeps the hiss below ~3 kHz
    lowOfLow += 0.02f * (low - lowOfLow);     // the rumble taken out
    const float band = low - lowOfLow;
    const double lift = std::exp(-std::pow((t - 0.10) / 0.05, 2));
    const double land = 0.7 * std::exp(-std::pow((t - 0.29) / 0.07, 2));
    out[size_t(i)] = float(0.55 * band * (lift + land));
  }
  return out;
}

// A bell-like two-note chime (E6 then B6), each with a quiet octave partial.
std::vector<float> StarChime() {
  const int n = int(1.1 * kRate);
  std::vector<float> out(size_t(n), 0.0f);
  struct Note {
    double start, frequency;
  };
  for (const Note note : {Note{0.0, 1318.51}, Note{0.12, 1975.53}}) {
    for (int i = int(note.start * kRate); i < n; ++i) {
      const double t = double(i) / kRate - note.start;
      const double attack = std::fmin(1.0, t / 0.004);
      const double decay = std::exp(-t / 0.28);
      const double tone = std::sin(2 * kPi * note.frequency * t) + 0.3 * std::sin(2 * kPi * 2 * note.frequency * t);
      out[size_t(i)] += float(0.3 * attack * decay * tone);
    }
  }
  return out;
}

// A soft wooden tap: a fast-decaying low tone with a click of noise at its start.
std::vector<float> Tap() {
  const int n = int(0.08 * kRate);
  std::vector<float> out(size_t(n), 0.0f);
  std::mt19937 random(99);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    const double body = std::sin(2 * kPi * 620 * t) * std::exp(-t / 0.015);
    const double click = noise(random) * std::exp(-t / 0.002);
    out[size_t(i)] = float(0.5 * body + 0.25 * click);
  }
  return out;
}

bool Speak(const std::string& espeak, const char* voice, int pitch, const std::string& text, const fs::path& file) {
  const std::string pitchText = std::to_string(pitch);
  const std::string fileText = file.string();
  std::vector<std::string> args = {espeak, "-v", voice, "-s", "150", "-p", pitchText, "-w", fileText, "--", text};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, espeak.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "generate_sounds: cannot start %s (scripts/install-deps installs espeak-ng)\n",
                 espeak.c_str());
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "generate_sounds: %s failed for %s\n", espeak.c_str(), fileText.c_str());
    return false;
  }
  std::error_code ec;
  if (fs::file_size(file, ec) <= 44 || ec) {  // a WAV header and no sound is no prompt
    std::fprintf(stderr, "generate_sounds: %s wrote no speech to %s\n", espeak.c_str(), fileText.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: generate_sounds <resources dir> [espeak-ng program]\n");
    return 2;
  }
  const fs::path resources = argv[1];
  const std::string espeak = argc == 3 ? argv[2] : "espeak-ng";
  const std::vector<float> rustle = PageRustle(), chime = StarChime(), tap = Tap();
  for (const Theme& theme : kThemes) {
    for (const char* language : {"English", "Arabic"}) {
      const fs::path folder = resources / theme.name / language / "Sounds";
      std::error_code ec;
      fs::create_directories(folder, ec);
      if (ec) {
        std::fprintf(stderr, "generate_sounds: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
      }
      if (!WriteWav(folder / "PageTurn.wav", rustle) || !WriteWav(folder / "Star.wav", chime) ||
          !WriteWav(folder / "Tap.wav", tap)) {
        std::fprintf(stderr, "generate_sounds: cannot write into %s\n", folder.c_str());
        return 1;
      }
      const bool arabic = std::string(language) == "Arabic";
      for (const Prompt& prompt : kPrompts)
        if (!Speak(espeak, arabic ? "ar" : "en-us", theme.pitch, arabic ? prompt.arabic : prompt.english,
                   folder / (std::string(prompt.file) + ".wav")))
          return 1;
    }
  }
  return 0;
}
