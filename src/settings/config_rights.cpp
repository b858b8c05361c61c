/*
 * Turns the facts about who may write a file into a French reason for refusing it, or an empty
 * string. Write permission is tested before ownership, so a file failing both tests gets the chmod
 * message.
 */
#include "settings/config_rights.h"

#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace settings {

std::string config_rights_refusal(const std::optional<platform::FileWriters>& writers,
                                  const std::string& shown_file, const std::string& path) {
  if (!writers) return {};
  if (writers->group_may_write || writers->others_may_write)
    return platform::shown_name(shown_file) +
           ": le groupe ou les autres utilisateurs peuvent modifier ce fichier; il est "
           "refusé (chmod go-w "_latin1 +
           platform::shown_name(path) + ")";
  // Root's file passes whoever the caller is.
  if (!writers->owned_by_caller && !writers->owned_by_root)
    return platform::shown_name(shown_file) +
           ": ce fichier appartient à un autre utilisateur; il est refusé"_latin1;
  return {};
}

}  // namespace settings
