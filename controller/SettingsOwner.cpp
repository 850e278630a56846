#include "controller/SettingsOwner.h"

namespace bw {

Status SettingsOwner::SaveIfChanged(std::string_view path) {
  if (!record_.SettingsChanged) return Status::Ok();
  Status error;
  if (!record_.SaveSettings(path, &error)) {
    return error.IsOk()
               ? Status::Failure("kSettingsCannotWrite", std::string(path))
               : error;
  }
  record_.SettingsChanged = false;
  return Status::Ok();
}

}  // namespace bw
