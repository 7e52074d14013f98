/*
 * Keeps the screen's elements as owned heap objects in registration order, with a name index into
 * them, so references from Add and Find stay valid as more are added. One counter raises each new
 * or fronted element's stacking above all others, and Changed calls the renderer's callback only
 * when one is set.
 */
#include "reciting/engine/ScreenModel.h"

namespace zidezo {

std::vector<const TCommandButton*> TCommandBar::VisibleButtons() const {
  std::vector<const TCommandButton*> shown;
  for (const TCommandButton& button : buttons) {
    if (button.visible) shown.push_back(&button);
  }
  return shown;
}

TScreenModel::TScreenModel() = default;

TScreenElement& TScreenModel::Add(const std::string& name, TElementKind kind) {
  // A name already registered returns the existing element, and the kind passed is ignored.
  if (TScreenElement* existing = Find(name)) return *existing;
  auto element = std::make_unique<TScreenElement>();
  element->name = name;
  element->kind = kind;
  element->stacking = ++stacking_;
  TScreenElement& added = *element;
  elements_.push_back(std::move(element));
  by_name_[name] = &added;
  return added;
}

TScreenElement* TScreenModel::Find(const std::string& name) {
  const auto found = by_name_.find(name);
  return found == by_name_.end() ? nullptr : found->second;
}

const TScreenElement* TScreenModel::Find(const std::string& name) const {
  const auto found = by_name_.find(name);
  return found == by_name_.end() ? nullptr : found->second;
}

void TScreenModel::BringToFront(TScreenElement& element) { element.stacking = ++stacking_; }

void TScreenModel::Changed() const {
  if (OnChanged) OnChanged();
}

}  // namespace zidezo
