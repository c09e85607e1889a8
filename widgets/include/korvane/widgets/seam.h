// A seam: one process-wide implementation of an interface that the user interfaces reach
// the outside world through (message boxes, file dialogs, modal runs, processes, help,
// languages). Each interface names its real implementation as `static I& Real()`; a test
// replaces it for a while with Seam<I>::Scoped and gets the real one back afterwards.
//
// User-interface thread only.
#pragma once

namespace korvane::widgets {

template <class Interface>
class Seam {
 public:
  // The implementation in use: the latest Scoped replacement alive, else the real one.
  static Interface& Get() { return current_ != nullptr ? *current_ : Interface::Real(); }

  // Puts `replacement` in place until destroyed; `replacement` must outlive this object.
  class Scoped {
   public:
    explicit Scoped(Interface& replacement) : previous_(current_) { current_ = &replacement; }
    ~Scoped() { current_ = previous_; }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

   private:
    Interface* previous_;
  };

 private:
  inline static Interface* current_ = nullptr;
};

}  // namespace korvane::widgets
