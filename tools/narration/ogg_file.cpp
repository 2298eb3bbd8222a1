/*
 * Encodes mono 16-bit samples into an Ogg Vorbis file and reads such a file's duration back.
 * Writing is one pass: the three header packets go out first, then the samples enter the analyser
 * in chunks, its blocks become packets, and the packets are gathered into pages for the disk. A
 * zero-length write ends the stream, and the last partial page is flushed after it. A failed page
 * write clears `ok`, which stops the loops but still lets the codec state be released.
 */
#include "ogg_file.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <memory>

namespace narration {

namespace {

// Speech at 22 kHz: a low quality setting (about 48 kbit/s) is still clear and keeps the
// library's clips to a few megabytes.
constexpr float kQuality = 0.1f;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Without `flush` a page comes out only once enough packets have gathered; with it, whatever waits
// is forced out, as the headers and the tail need. False on a short write.
bool WritePages(ogg_stream_state& stream, std::FILE* out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
    if (std::fwrite(page.header, 1, size_t(page.header_len), out) != size_t(page.header_len) ||
        std::fwrite(page.body, 1, size_t(page.body_len), out) != size_t(page.body_len))
      return false;
  }
  return true;
}

}  // namespace

bool WriteOgg(const std::vector<int16_t>& samples, int sampleRate, const std::filesystem::path& file,
              std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.string().c_str(), "wb"));
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, sampleRate, kQuality) != 0) {
    vorbis_info_clear(&info);
    error = "the Vorbis encoder refuses " + std::to_string(sampleRate) + " Hz for " + file.string();
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // a fixed serial number keeps the build's output the same from one run to the next
  ogg_stream_init(&stream, 0x48696B61);

  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // Vorbis audio must begin on a fresh page, so the headers are flushed before any sample goes in.
  bool ok = WritePages(stream, out.get(), true);

  const size_t chunk = 4096;
  // 33075 samples go in as eight chunks of 4096 and one of 307; the next pass finds n == 0, ends
  // the stream and drains the last blocks before leaving.
  for (size_t done = 0; ok;) {
    const size_t n = std::min(chunk, samples.size() - done);
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      for (size_t i = 0; i < n; ++i) buffer[0][i] = float(samples[done + i]) / 32768.0f;
      vorbis_analysis_wrote(&dsp, int(n));
      done += n;
    }
    while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        ok = WritePages(stream, out.get(), false);
      }
    }
    if (n == 0) break;
  }
  ok = ok && WritePages(stream, out.get(), true);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  // Last, because the encoder state points to it.
  vorbis_info_clear(&info);
  if (std::fflush(out.get()) != 0) ok = false;
  if (!ok) error = "cannot write " + file.string();
  return ok;
}

// An open or read error comes back as -1.
double OggDuration(const std::filesystem::path& file) {
  OggVorbis_File vf;
  if (ov_fopen(file.string().c_str(), &vf) != 0) return -1;
  const double seconds = ov_time_total(&vf, -1);
  ov_clear(&vf);
  return seconds < 0 ? -1 : seconds;
}

}  // namespace narration
