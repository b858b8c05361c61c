/*
 * Turns the address the user typed into a HostUrl or a French refusal, and a HostUrl back into
 * text. parse_host_url works inwards: characters, scheme, authority and path, then the host and
 * port inside the authority; the first broken rule ends it through refused(). The host is kept
 * without brackets, and shown() puts them back when it sees a colon. url_of() builds on shown(),
 * so request URLs and messages have the same form.
 */
#include "upload/host_url.h"

#include <charconv>

#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace upload {

namespace {

// Only |text| is filtered for display here: a caller that puts part of the address into |why| has
// to filter it first, as bracket_hint does.
HostUrlParse refused(std::string_view text, const std::string& why) {
  return {std::nullopt, "adresse d'hôte \""_latin1 + platform::shown_name(text) +
                            "\" refusée: "_latin1 + why};
}

// "::1:18080" has more than one colon and no brackets: an IPv6 address,
// maybe with a port after it. The hint shows the form that is taken.
std::string bracket_hint(std::string_view scheme, std::string_view authority,
                         std::string_view path) {
  // |authority| must hold a colon past its first character, so that last - 1 below stays inside;
  // the caller's check for two colons ensures it. For "::1:18080", |last| is 3 with '1' before it,
  // so 18080 is taken as the port.
  std::size_t last = authority.rfind(':');
  std::string_view port = authority.substr(last + 1);
  bool digits = !port.empty() && port.size() <= 5 &&
                port.find_first_not_of("0123456789") == std::string_view::npos;
  std::string hint = std::string(scheme) + "://[";
  // After "::" the last group is the address's own ("::1").
  if (digits && authority[last - 1] != ':')
    hint += std::string(authority.substr(0, last)) + "]:" + std::string(port);
  else
    hint += std::string(authority) + "]";
  return "une adresse IPv6 s'écrit entre crochets, le port après eux: "_latin1 +
         platform::shown_name(hint + std::string(path));
}

// |lower| must already be in lower case: only |text| is folded, and only A to Z, whatever the
// locale.
bool lower_equals(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::string HostUrl::url_of(std::string_view path) const {
  return shown() + std::string(path);
}

std::string HostUrl::shown() const {
  std::string text = https ? "https://" : "http://";
  // An IPv6 address goes in brackets.
  if (host.find(':') != std::string::npos) {
    text += '[';
    text += host;
    text += ']';
  } else {
    text += host;
  }
  // Left out only when it is the scheme's own: http with port 443 still shows ":443".
  if (port != (https ? 443u : 80u)) {
    text += ':';
    text += std::to_string(port);
  }
  return text + base_path;
}

bool HostUrl::is_loopback() const {
  if (lower_equals(host, "localhost") || host == "::1") return true;
  // 127.x.y.z, written as four decimal numbers.
  if (!host.starts_with("127.")) return false;
  // The prefix alone is not enough, as a name can start with "127." too; a letter or a wrong
  // number of dots rules it out.
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

HostUrlParse parse_host_url(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
      return refused(text, "elle contient un espace ou un caractère de contrôle"_latin1);
  HostUrl url;
  std::size_t scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos)
    return refused(text, "elle doit commencer par http:// ou https://");
  std::string_view scheme = text.substr(0, scheme_end);
  if (lower_equals(scheme, "https")) url.https = true;
  else if (!lower_equals(scheme, "http"))
    return refused(text, "seuls http:// et https:// sont pris en charge");
  std::string_view rest = text.substr(scheme_end + 3);
  if (rest.find_first_of("?#") != std::string_view::npos)
    return refused(text, "elle ne doit porter ni requête (?) ni fragment (#)"_latin1);
  std::size_t path_start = rest.find('/');
  std::string_view authority = rest.substr(0, path_start);
  std::string_view path = path_start == std::string_view::npos ? "" : rest.substr(path_start);
  if (std::size_t at = authority.find('@'); at != std::string_view::npos)
    // Not shown as given: the password would be on the screen.
    return refused(std::string(text.substr(0, scheme_end + 3)) + "***" +
                       std::string(rest.substr(at)),
                   "elle ne doit contenir ni nom d'utilisateur ni mot de passe "
                   "(la clé d'API passe par VISOR_API_KEY ou --api-key-file)"_latin1);
  std::string_view port_text;
  bool port_given = false;
  if (authority.starts_with("[")) {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return refused(text, "crochet ] manquant");
    url.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return refused(text, "port mal écrit"_latin1);
      port_text = after.substr(1);
      port_given = true;
    }
  } else {
    // Must come before the split at the first colon, which would give "::1" an empty host and the
    // message a misleading cause.
    if (authority.find(':') != authority.rfind(':'))
      return refused(text, bracket_hint(scheme, authority, path));
    std::size_t colon = authority.find(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      port_text = authority.substr(colon + 1);
      port_given = true;
    }
  }
  if (url.host.empty()) return refused(text, "nom d'hôte manquant"_latin1);
  url.port = url.https ? 443 : 80;
  if (port_given) {
    unsigned port = 0;
    // from_chars takes no sign or leading space and reports overflow as an error. It stops quietly
    // at the first non-digit, so |end| is compared too, or "80x" would pass as 80.
    auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (port_text.empty() || error != std::errc() || end != port_text.data() + port_text.size() ||
        port == 0 || port > 65535)
      return refused(text, "port invalide (de 1 à 65535)"_latin1);
    url.port = port;
  }
  while (path.ends_with("/")) path.remove_suffix(1);
  // A lone "/" is now empty, so url_of() can append "/api/version" without doubling the slash.
  url.base_path = std::string(path);
  return {url, {}};
}

}  // namespace upload
