#include "host/sdl/sdl_window.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "picture/picture_layout.h"
#include "host/sdl/window_system.h"
#include "picture/dac_levels.h"
#include "output/png_writer.h"

namespace host {
namespace {
constexpr const char* kWindowTitle = "CoRVaXiL";
constexpr int kWindowBaseWidth = 320;
constexpr int kWindowBaseHeight = 240;

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  // Vertical sync where the driver has it; without, presents are immediate.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, 0);
}

// The renderer's name, with the OpenGL driver's own where it is OpenGL.
std::string RendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return "unknown";
  std::string name = info.name;
  if (!name.starts_with("opengl")) return name;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* gl = get_string != nullptr ? get_string(kGlRenderer) : nullptr;
  if (gl != nullptr) name += std::string(" on ") + reinterpret_cast<const char*>(gl);
  return name;
}

}  // namespace

std::string ScreenshotName(std::int64_t unix_milliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(unix_milliseconds / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char name[64];
  std::strftime(name, sizeof name, "corvaxil-%Y%m%d-%H%M%S", &local);
  char full[80];
  std::snprintf(full, sizeof full, "%s-%03d.png", name, static_cast<int>(unix_milliseconds % 1000));
  return full;
}

namespace {

// The scale asked for, or the largest below it whose window fits the
// desktop's usable area.
int WindowScale(int asked) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return asked;
  int scale = asked;
  while (scale > 1 && (kWindowBaseWidth * scale > usable.w || kWindowBaseHeight * scale > usable.h)) --scale;
  return scale;
}

}  // namespace

bool SdlWindow::Open() {
  if (window_ != nullptr) return true;
  // A window surface goes straight to the window system, not through a
  // texture of another renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Hidden until it has its size in full screen, as a window manager or we make it.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  const int scale = WindowScale(options_.scale);
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowBaseWidth * scale,
                             kWindowBaseHeight * scale, flags);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kWindowBaseWidth, kWindowBaseHeight);
  if (options_.fullscreen) SetFullscreen(true);
  SDL_ShowWindow(window_);
  if (!OpenRenderer()) {
    Close();
    return false;
  }
  frame_.fill(0);
  dac_.fill(0);
  Draw();
  return true;
}

bool SdlWindow::OpenRenderer() {
  // Without a GPU device, or with an X server that draws nothing straight
  // on one, OpenGL would run on the processor too, whatever renderer is
  // asked for. It is not loaded then: once loaded it stays, and it alone
  // takes more memory and threads than the whole show. Elsewhere the
  // renderer's own name tells.
  if (const auto why = window_system::WhyNoGpu(window_); why && UseSurface(*why)) return true;
  renderer_ = CreateRenderer(window_);
  if (renderer_ == nullptr) return false;
  if (UseSurfaceIfSoftware()) return true;
  if (renderer_ == nullptr) renderer_ = CreateRenderer(window_);
  if (renderer_ == nullptr) return false;
  screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pc::kScreenWidth,
                              pc::kScreenHeight);
  if (screen_ == nullptr) return false;
  SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
  return true;
}

// Where the renderer draws on the processor, our scaler does the same work
// for less and sends only what changed; it needs a 32-bit window surface.
// Leaves the texture path's renderer in place, or none to be made again.
bool SdlWindow::UseSurfaceIfSoftware() {
  const std::string name = RendererName(renderer_);
  presenter_ = "texture presenter on " + name;
  const bool software = name == "software" || name.find("llvmpipe") != std::string::npos ||
                        name.find("softpipe") != std::string::npos;
  if (!software) return false;
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  return UseSurface("in place of " + name);
}

bool SdlWindow::UseSurface(const std::string& why) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
  surface_ = surface;
  surface_width_ = surface_height_ = 0;  // the first draw paints it whole
  presenter_ = "surface presenter, " + why;
  return true;
}

void SdlWindow::Close() {
  if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
  if (screen_ != nullptr) SDL_DestroyTexture(screen_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  prescaled_ = nullptr;
  screen_ = nullptr;
  surface_ = nullptr;
  status_.clear();
  covering_ = false;
  renderer_ = nullptr;
  window_ = nullptr;
  prescale_width_ = prescale_height_ = 0;
}

bool SdlWindow::MakePrescaled() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const picture::PictureLayout layout = picture::LayOutPicture(width, height);
  if (prescaled_ != nullptr && layout.prescale_width == prescale_width_ && layout.prescale_height == prescale_height_)
    return true;
  if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
  prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 layout.prescale_width, layout.prescale_height);
  if (prescaled_ == nullptr) return false;
  SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
  prescale_width_ = layout.prescale_width;
  prescale_height_ = layout.prescale_height;
  return true;
}

void SdlWindow::Present(const pc::FrameBuffer& frame, const pc::DacPalette& dac) {
  frame_ = frame;
  dac_ = dac;
  Draw();
}

void SdlWindow::Draw() {
  if (surface_ != nullptr) {
    DrawSurface();
  } else {
    DrawTextures();
  }
}

void SdlWindow::DrawSurface() {
  // After a resize SDL makes the surface anew; the scaler then paints it whole.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
  if (surface != surface_ || surface->w != surface_width_ || surface->h != surface_height_) {
    surface_ = surface;
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    scaler_.Resize(surface->w, surface->h);
  }
  picture::PictureScaler::Colours colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = SDL_MapRGB(surface->format, picture::DacTo8Bit(dac_[3 * i]), picture::DacTo8Bit(dac_[3 * i + 1]),
                            picture::DacTo8Bit(dac_[3 * i + 2]));
  }
  const std::uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const picture::Rect r =
      scaler_.Draw(frame_, colours, black, static_cast<std::uint32_t*>(surface->pixels), surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (r.width == 0) return;
  const SDL_Rect changed{r.x, r.y, r.width, r.height};
  SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
}

void SdlWindow::DrawTextures() {
  if (renderer_ == nullptr) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(screen_, nullptr, &pixels, &pitch) == 0) {
    const auto colours = picture::DacToArgb(dac_);
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
      const std::uint8_t* source = &frame_[static_cast<std::size_t>(y * pc::kScreenWidth)];
      for (int x = 0; x < pc::kScreenWidth; ++x) row[x] = colours[source[x]];
    }
    SDL_UnlockTexture(screen_);
  }
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const picture::Rect r = picture::LayOutPicture(width, height).picture;
  const SDL_Rect picture{r.x, r.y, r.width, r.height};
  SDL_Texture* source = screen_;
  // Without render targets the picture is drawn with nearest neighbour alone.
  if (MakePrescaled() && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    source = prescaled_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &picture);
  SDL_RenderPresent(renderer_);
}

void SdlWindow::SetStatus(const std::string& status) {
  if (window_ == nullptr || status == status_) return;
  status_ = status;
  SDL_SetWindowTitle(window_, status.empty() ? kWindowTitle : (std::string(kWindowTitle) + ": " + status).c_str());
}

// Full screen is the window manager's to make. Where none takes it (an X
// server alone, as under Xvfb), SDL's request leaves the window as it was
// while SDL lays the picture out for the whole screen, which then shows
// cropped; so the window is laid over the screen by hand, and put back.
void SdlWindow::SetFullscreen(bool full) {
  if (window_system::WindowManagerTakesFullscreen(window_)) {
    SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  if (full == covering_) return;
  if (full) {
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) != 0) return;
    SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
    SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
  } else {
    SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
    SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
  }
  covering_ = full;
}

bool SdlWindow::IsFullscreen() const {
  return covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }

void SdlWindow::SaveScreenshot() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string name = ScreenshotName(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  screenshots_.Post([name, frame = frame_, dac = dac_] {
    const output::IndexedPicture picture = {
        kScreenshotWidth, kScreenshotHeight,
        picture::ScaleNearest(frame, pc::kScreenWidth, pc::kScreenHeight, kScreenshotWidth, kScreenshotHeight),
        picture::DacToRgb(dac)};
    if (!output::WritePng(name, picture))
      std::fprintf(stderr, "corvaxil: the screenshot could not be written to '%s'\n", name.c_str());
  });
}

void SdlWindow::Handle(const SDL_Event& event) {
  if (window_ == nullptr) return;
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED && surface_ != nullptr) {
    SDL_UpdateWindowSurface(window_);  // the surface still holds the picture
  } else if (event.type == SDL_WINDOWEVENT &&
             (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED)) {
    Draw();
  } else if (event.type == SDL_RENDER_TARGETS_RESET) {
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    prescaled_ = nullptr;
    Draw();
  } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0 && event.key.keysym.sym == SDLK_F12) {
    SaveScreenshot();
  }
}

}  // namespace host
