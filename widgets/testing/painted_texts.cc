// A paint device whose engine records the text items it is asked to draw and nothing else;
// the widget renders itself onto it as onto the screen.
#include "korvane/ui_testing/painted_texts.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>

namespace korvane::testing {
namespace {

class TextRecordingEngine final : public QPaintEngine {
 public:
  // Claiming each paint feature keeps QPainter from emulating parts of the drawing itself, so text
  // arrives in drawTextItem in its original form.
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  // The base implementation would draw the glyphs as shapes, and the string would be lost.
  void drawTextItem(const QPointF&, const QTextItem& item) override {
    // Entries come in painting order. Qt may split one label into several items, for instance at
    // line breaks or font changes, so an entry need not be a whole label.
    texts.push_back(item.text());
  }
  Type type() const override { return QPaintEngine::User; }

  QStringList texts;
};

class TextRecordingDevice final : public QPaintDevice {
 public:
  explicit TextRecordingDevice(QSize size) : size_(size) {}
  ~TextRecordingDevice() override = default;
  QPaintEngine* paintEngine() const override { return &engine_; }
  const QStringList& texts() const { return engine_.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    constexpr int kDpi = 96;
    switch (metric) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmWidthMM:
        // Pixels to millimetres in whole numbers: 96 pixels give 96 * 254 / 960 = 25, with the
        // fraction dropped.
        return size_.width() * 254 / (kDpi * 10);
      case PdmHeightMM:
        return size_.height() * 254 / (kDpi * 10);
      case PdmNumColors:
        return 0x7FFFFFFF;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return kDpi;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return QPaintDevice::metric(metric);
    }
  }

 private:
  QSize size_;
  // Mutable because paintEngine() is const in Qt yet must hand out an engine that can be changed.
  mutable TextRecordingEngine engine_;
};

}  // namespace

QStringList PaintedTexts(QWidget& widget) {
  // A widget of 0 by 0 gets a device of 1 by 1, so painting never starts on an empty surface.
  TextRecordingDevice device(widget.size().expandedTo(QSize(1, 1)));
  widget.render(&device);
  return device.texts();
}

}  // namespace korvane::testing
