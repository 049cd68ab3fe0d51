/*
 * Turns frames of 16-colour pixels into the bytes of an endlessly looping GIF or WebP, held in
 * memory. EncodeAnimatedPicture runs CheckPicture first, and the encoders rely on its limits
 * without testing them again. Both encoders lay each frame over a fresh background, enlarge the
 * result by repeating pixels and store the whole picture, so no frame depends on the one before.
 * Failures come back as text in the Result. FrameDelaysMs stands apart: it works out delays that
 * suit the time units of each format.
 */
#include "formats/animated_picture.h"

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace formats {

namespace {

using Bytes = Result<std::vector<uint8_t>>;

std::string SizeText(int64_t width, int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// Gives the first problem found as text, or an empty string when the picture can be encoded.
std::string CheckPicture(const AnimatedPicture& picture) {
    if (picture.Width < 1 || picture.Height < 1 || picture.Scale < 1)
        return "a picture of " + SizeText(picture.Width, picture.Height) + " pixels at scale " +
               std::to_string(picture.Scale) + " has no pixels";
    // The products need 64 bits: a side of 50000 at scale 50000 is 2500000000, too much for an
    // int. The area is multiplied only once both sides have passed their own limit.
    const int64_t width = int64_t{picture.Width} * picture.Scale;
    const int64_t height = int64_t{picture.Height} * picture.Scale;
    if (width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels)
        return "the picture would be " + SizeText(width, height) + " pixels, larger than a preview can be (" +
               std::to_string(MaxPictureSide) + " a side, " + std::to_string(MaxPicturePixels) + " pixels)";
    if (picture.Background > 15) return "the background colour " + std::to_string(picture.Background) + " is not 0-15";
    if (picture.Frames.empty()) return "an animation of no frames";
    for (size_t k = 0; k < picture.Frames.size(); ++k) {
        const PictureFrame& frame = picture.Frames[k];
        const std::string which = "frame " + std::to_string(k + 1);
        // The sides are tested before the casts, which would turn a negative one into a huge size.
        // The pixel count must match exactly because Compose indexes the pixels without a bounds
        // test.
        if (frame.Width < 1 || frame.Height < 1 ||
            frame.Pixels.size() != static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height))
            return which + ": the pixels do not fill a frame of " + SizeText(frame.Width, frame.Height);
        if (frame.DelayMs < 0) return which + ": a negative delay";
        // Colour numbers index the 16 palette entries directly, so a larger one would read past
        // them.
        if (std::any_of(frame.Pixels.begin(), frame.Pixels.end(), [](uint8_t c) { return c > 15; }))
            return which + ": a colour number above 15";
    }
    return {};
}

// The canvas of one frame, unscaled: the background with the frame over it.
void Compose(const AnimatedPicture& picture, const PictureFrame& frame, std::vector<uint8_t>& canvas) {
    // Refilling the whole canvas removes the previous frame, and the caller's vector keeps its
    // memory from frame to frame.
    canvas.assign(static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height), picture.Background);
    // Clips the frame to the picture. A frame 10 wide at X = -3 on a picture 8 wide covers columns
    // 0 to 6 and takes its own columns 3 to 9. A frame wholly outside leaves an empty range, and
    // the loops copy nothing.
    const int left = std::max(frame.X, 0), right = std::min<int64_t>(int64_t{frame.X} + frame.Width, picture.Width);
    const int top = std::max(frame.Y, 0), bottom = std::min<int64_t>(int64_t{frame.Y} + frame.Height, picture.Height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            canvas[static_cast<size_t>(y) * static_cast<size_t>(picture.Width) + static_cast<size_t>(x)] =
                frame.Pixels[static_cast<size_t>(y - frame.Y) * static_cast<size_t>(frame.Width) +
                             static_cast<size_t>(x - frame.X)];
}

// --- GIF ---

struct GifSink {
    std::vector<uint8_t> Bytes;
    // Keeps the real cause, since giflib itself sees only a short write.
    bool OutOfMemory = false;
};

// The write callback of giflib: UserData is the sink given to EGifOpen, and any return other than
// length counts as a write error.
int WriteGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* sink = static_cast<GifSink*>(gif->UserData);
    try {
        sink->Bytes.insert(sink->Bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        // Not thrown through the C library: a short write ends its work.
        sink->OutOfMemory = true;
        return 0;
    }
    return length;
}

// GifErrorString gives null for a code it does not know, so the bare number is shown then.
std::string GifError(const char* what, int code) {
    const char* words = GifErrorString(code);
    return std::string(what) + ": " + (words != nullptr ? words : "giflib error " + std::to_string(code));
}

// The order of the calls is the order of the file: screen, loop extension, then for each frame its
// delay, its descriptor and its lines, and the trailer last.
Bytes EncodeGif(const AnimatedPicture& picture) {
    GifSink sink;
    int error = 0;
    GifFileType* gif = EGifOpen(&sink, WriteGifBytes, &error);
    if (gif == nullptr) return Bytes::Failure(GifError("cannot start the GIF encoder", error));
    // Closed on every way out; the trailer is written by the close.
    auto close = [&sink](GifFileType* file) {
        int closeError = 0;
        if (EGifCloseFile(file, &closeError) == GIF_ERROR) return closeError != 0 ? closeError : E_GIF_ERR_CLOSE_FAILED;
        // Running out of memory is reported even when the close itself found no error.
        return sink.OutOfMemory ? E_GIF_ERR_NOT_ENOUGH_MEM : 0;
    };
    auto fail = [&](const char* what) {
        // The code is read before the close, which frees the gif.
        int code = sink.OutOfMemory ? E_GIF_ERR_NOT_ENOUGH_MEM : gif->Error;
        close(gif);
        return Bytes::Failure(GifError(what, code));
    };

    GifColorType colors[16];
    for (size_t i = 0; i < 16; ++i) colors[i] = {picture.Palette[i].R, picture.Palette[i].G, picture.Palette[i].B};
    // The number of colours in a giflib map must be a power of two, which 16 is. The pointer frees
    // the map on every return.
    std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> map(GifMakeMapObject(16, colors), &GifFreeMapObject);
    if (!map) return fail("out of memory for the GIF colour table");
    const int width = picture.Width * picture.Scale, height = picture.Height * picture.Scale;
    // The loop and delay extensions are GIF89a's.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, 8, picture.Background, map.get()) == GIF_ERROR)
        return fail("cannot write the GIF screen");
    static constexpr unsigned char Netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static constexpr unsigned char LoopForever[] = {1, 0, 0};  // sub-block 1: loop count 0
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof Netscape, Netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof LoopForever, LoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
        return fail("cannot write the GIF loop extension");

    std::vector<uint8_t> canvas;
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (const PictureFrame& frame : picture.Frames) {
        GraphicsControlBlock control{};
        // Nothing needs clearing between frames, as each one covers the whole screen with opaque
        // pixels.
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        // GIF delays are hundredths of a second in 16 bits: 44 ms becomes 4 and 45 ms becomes 5,
        // with 65535 as the ceiling.
        control.DelayTime = std::min((frame.DelayMs + 5) / 10, 65535);
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR)
            return fail("cannot write a GIF frame's delay");
        // With no colour map of its own, the frame uses the screen's.
        if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR)
            return fail("cannot write a GIF frame");
        Compose(picture, frame, canvas);
        for (int y = 0; y < picture.Height; ++y) {
            const uint8_t* row = canvas.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.Width);
            // At scale 3, columns 0 to 2 repeat pixel 0 and columns 3 to 5 pixel 1; the finished
            // line is then written three times.
            for (int x = 0; x < width; ++x) line[static_cast<size_t>(x)] = row[x / picture.Scale];
            for (int repeat = 0; repeat < picture.Scale; ++repeat)
                if (EGifPutLine(gif, line.data(), width) == GIF_ERROR) return fail("cannot write a GIF frame");
        }
    }
    // The bytes are complete only after the close, so they are moved out after it.
    if (int code = close(gif); code != 0) return Bytes::Failure(GifError("cannot finish the GIF", code));
    return Bytes::Success(std::move(sink.Bytes));
}

// --- WebP ---

const char* WebpPictureError(WebPEncodingError error) {
    switch (error) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
            return "out of memory";
        case VP8_ENC_ERROR_BAD_DIMENSION:
            return "a size the format cannot hold";
        default:
            return "the encoder failed";
    }
}

Bytes EncodeWebp(const AnimatedPicture& picture) {
    const int width = picture.Width * picture.Scale, height = picture.Height * picture.Scale;
    auto argbOf = [&](uint8_t color) {
        const Rgb& c = picture.Palette[color];
        // The top byte is the alpha, fully opaque: R 1, G 2, B 3 gives FF010203h.
        return 0xFF000000u | uint32_t{c.R} << 16 | uint32_t{c.G} << 8 | uint32_t{c.B};
    };
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) return Bytes::Failure("the WebP library is not the one built against");
    // A count of 0 loops for ever.
    options.anim_params.loop_count = 0;
    options.anim_params.bgcolor = argbOf(picture.Background);
    options.allow_mixed = 0;  // every frame lossless
    std::unique_ptr<WebPAnimEncoder, decltype(&WebPAnimEncoderDelete)> encoder(
        WebPAnimEncoderNew(width, height, &options), &WebPAnimEncoderDelete);
    if (!encoder) return Bytes::Failure("out of memory starting the WebP encoder");
    WebPConfig config;
    if (!WebPConfigInit(&config)) return Bytes::Failure("the WebP library is not the one built against");
    config.lossless = 1;
    config.exact = 1;  // colour numbers are never changed, not even under transparency

    WebPPicture buffer;
    if (!WebPPictureInit(&buffer)) return Bytes::Failure("the WebP library is not the one built against");
    // Releases the pixel memory on every return, early failures included.
    struct FreePicture {
        WebPPicture* Picture;
        ~FreePicture() { WebPPictureFree(Picture); }
    } freeBuffer{&buffer};
    // Set before the allocation, which reads this flag and the size to decide what memory to
    // provide.
    buffer.use_argb = 1;
    buffer.width = width;
    buffer.height = height;
    if (!WebPPictureAlloc(&buffer)) return Bytes::Failure("out of memory for a WebP frame");

    std::vector<uint8_t> canvas;
    int64_t timestamp = 0;
    for (const PictureFrame& frame : picture.Frames) {
        Compose(picture, frame, canvas);
        for (int y = 0; y < height; ++y) {
            const uint8_t* row =
                canvas.data() + static_cast<size_t>(y / picture.Scale) * static_cast<size_t>(picture.Width);
            // The stride counts pixels, not bytes, and may be larger than the width.
            uint32_t* out = buffer.argb + static_cast<size_t>(y) * static_cast<size_t>(buffer.argb_stride);
            for (int x = 0; x < width; ++x) out[x] = argbOf(row[x / picture.Scale]);
        }
        // Tested before the cast to int below. A timestamp is the start of its frame: delays of 40
        // and 40 give 0 and 40, and 80 as the end.
        if (timestamp > INT32_MAX) return Bytes::Failure("the animation is too long for a WebP's timestamps");
        if (!WebPAnimEncoderAdd(encoder.get(), &buffer, static_cast<int>(timestamp), &config))
            return Bytes::Failure(std::string("cannot encode a WebP frame: ") +
                                  (buffer.error_code != VP8_ENC_OK ? WebpPictureError(buffer.error_code)
                                                                   : WebPAnimEncoderGetError(encoder.get())));
        timestamp += frame.DelayMs;
    }
    if (timestamp > INT32_MAX) return Bytes::Failure("the animation is too long for a WebP's timestamps");
    // The end of the last frame, which gives its delay.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, static_cast<int>(timestamp), nullptr))
        return Bytes::Failure(std::string("cannot finish the WebP: ") + WebPAnimEncoderGetError(encoder.get()));
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data))
        return Bytes::Failure(std::string("cannot assemble the WebP: ") + WebPAnimEncoderGetError(encoder.get()));
    // The assembled bytes belong to libwebp's allocator, so they are copied into the result and
    // then released with WebPDataClear.
    std::unique_ptr<WebPData, decltype(&WebPDataClear)> owned(&data, &WebPDataClear);
    return Bytes::Success(std::vector<uint8_t>(data.bytes, data.bytes + data.size));
}

}  // namespace

const char* PictureFormatName(PictureFormat format) { return format == PictureFormat::Gif ? "gif" : "webp"; }

// The match is exact, case included: "gif" is found, "GIF" gives nullopt.
std::optional<PictureFormat> PictureFormatFromName(std::string_view name) {
    for (PictureFormat format : {PictureFormat::Gif, PictureFormat::Webp})
        if (name == PictureFormatName(format)) return format;
    return std::nullopt;
}

// Gives one delay per frame, all 0 when fps is below 1. GIF delays are equal and rounded to whole
// hundredths: 15 fps gives 70 ms each, and above 200 fps they round to 0.
std::vector<int> FrameDelaysMs(PictureFormat format, size_t count, int fps) {
    std::vector<int> delays(count, 0);
    if (fps < 1) return delays;
    if (format == PictureFormat::Gif) {
        const int centiseconds = static_cast<int>(std::lround(100.0 / fps));
        std::fill(delays.begin(), delays.end(), centiseconds * 10);
        return delays;
    }
    // Integer rounding of k x 1000 / fps, half up, so no frame drifts.
    auto start = [fps](size_t k) {
        return static_cast<int64_t>((2 * 1000 * static_cast<int64_t>(k) + fps) / (2 * fps));
    };
    // Each delay is the gap between two rounded starts, so the rounding never adds up: at 15 fps
    // the starts 0, 67, 133 and 200 give 67, 66 and 67.
    for (size_t k = 0; k < count; ++k) delays[k] = static_cast<int>(start(k + 1) - start(k));
    return delays;
}

Result<std::vector<uint8_t>> EncodeAnimatedPicture(const AnimatedPicture& picture, PictureFormat format) {
    if (std::string problem = CheckPicture(picture); !problem.empty()) return Bytes::Failure(problem);
    try {
        return format == PictureFormat::Gif ? EncodeGif(picture) : EncodeWebp(picture);
    } catch (const std::bad_alloc&) {
        // A failed vector allocation in an encoder thus reaches the caller as a failure like the
        // others, not as an exception.
        return Bytes::Failure("out of memory encoding the picture");
    }
}

}  // namespace formats
