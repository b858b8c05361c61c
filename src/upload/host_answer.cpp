#include "upload/host_answer.h"

#include "text/latin1_literal.h"
#include "upload/json_value.h"

namespace upload {

namespace {

std::string name_of(const UploadAsk& ask) { return std::string(kind_name(ask.kind)); }

// The host's own words, when its error body has them, in parentheses.
std::string host_words(const HttpAnswer& answer) {
  std::optional<JsonValue> body = parse_json(answer.body);
  if (!body) return {};
  const JsonValue* said = body->member("error");
  if (said && said->kind == JsonValue::Kind::object) said = said->member("message");
  if (!said) said = body->member("message");
  std::optional<std::string> text = said ? said->as_string() : std::nullopt;
  if (!text || text->empty()) return {};
  std::string shown;
  for (char c : text->substr(0, 200))
    shown += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return " (" + shown + ")";
}

UploadReport failed(std::string error) {
  UploadReport report;
  report.error = std::move(error);
  return report;
}

UploadReport stored(const UploadAsk& ask, std::string remote_path,
                    std::optional<bool> print_started) {
  UploadReport report;
  report.stored = true;
  report.remote_path = std::move(remote_path);
  // Not asked, not started: there is nothing to read.
  report.print_started = ask.start ? print_started : std::optional<bool>(false);
  return report;
}

UploadReport read_created(const UploadAsk& ask, const HttpAnswer& answer) {
  if (ask.kind == HostKind::prusalink) {
    // Its 201 carries no body: whether the print started is not said.
    return stored(ask, "/" + ask.storage + "/" + ask.remote_name, std::nullopt);
  }
  std::optional<JsonValue> body = parse_json(answer.body);
  if (!body)
    return failed(name_of(ask) +
                  " a répondu 201 sans JSON lisible: impossible de savoir où est le fichier"_latin1);
  if (ask.kind == HostKind::octoprint) {
    // Moonraker's OctoPrint-style upload answers with its own body.
    const JsonValue* path = body->at({"files", "local", "path"});
    if (!path) path = body->at({"item", "path"});
    std::string where = path && path->as_string() ? *path->as_string() : ask.remote_name;
    const JsonValue* printing = body->member("effectivePrint");
    if (!printing) printing = body->member("print_started");
    return stored(ask, where, printing ? printing->as_bool() : std::nullopt);
  }
  const JsonValue* path = body->at({"item", "path"});
  const JsonValue* root = body->at({"item", "root"});
  std::string where = (root && root->as_string() ? *root->as_string() : "gcodes") + "/" +
                      (path && path->as_string() ? *path->as_string() : ask.remote_name);
  const JsonValue* printing = body->member("print_started");
  return stored(ask, where, printing ? printing->as_bool() : std::nullopt);
}

}  // namespace

std::string common_answer_error(std::string_view host_name, const HttpAnswer& answer) {
  const std::string name(host_name);
  int status = answer.status;
  if (status >= 300 && status < 400) {
    std::string where = answer.location.empty() ? "une adresse non dite" : answer.location;
    for (char& c : where)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return name + " renvoie (HTTP " + std::to_string(status) + ") vers " + where +
           "; aucune redirection n'est suivie, pour que ni le fichier ni la clé d'API n'aillent "
           "ailleurs: donnez cette adresse à --send"_latin1;
  }
  if (status == 413)
    return "le fichier est trop gros pour le serveur mandataire devant "_latin1 + name +
           " (HTTP 413): augmentez sa limite (client_max_body_size pour nginx)";
  if (status == 502 || status == 504)
    return "le serveur mandataire devant "_latin1 + name + " n'a pas eu de réponse (HTTP "_latin1 +
           std::to_string(status) + "): " + name +
           " est arrêté, ou trop lent pour ce fichier (délai du mandataire)"_latin1;
  return {};
}

UploadReport read_upload_answer(const UploadAsk& ask, const HttpAnswer& answer) {
  const std::string name = name_of(ask);
  if (std::string common = common_answer_error(name, answer); !common.empty())
    return failed(common);
  const int status = answer.status;
  if (status == 201 || status == 200) return read_created(ask, answer);

  const bool key_status = ask.kind == HostKind::octoprint ? status == 403 : status == 401;
  if (key_status)
    return failed("clé d'API refusée par "_latin1 + name + " (HTTP " + std::to_string(status) +
                  "): vérifiez VISOR_API_KEY ou --api-key-file"_latin1);
  const bool busy_status = ask.kind == HostKind::moonraker ? status == 403 : status == 409;
  if (busy_status)
    return failed(name + " imprime ce fichier; il n'a pas été remplacé"_latin1 + host_words(answer));
  if (status == 400 && ask.kind != HostKind::prusalink)
    return failed(name + " refuse le fichier (HTTP 400): trop gros pour sa limite d'envoi"_latin1 +
                  (ask.kind == HostKind::octoprint ? " (server.uploads.maxSize)"
                                                   : " (max_upload_size)") +
                  host_words(answer));
  if (status == 415)
    return failed(name + " refuse ce type de fichier (HTTP 415)" + host_words(answer));
  if (status == 422 && ask.kind == HostKind::moonraker)
    return failed(name + " a refusé la somme de contrôle SHA-256 du fichier (HTTP 422): il a "
                         "reçu autre chose que ce qui a été envoyé; il ne l'a pas gardé"_latin1);
  if (status == 404 && ask.kind == HostKind::prusalink)
    return failed(name + ": le stockage \"" + ask.storage +
                  "\" n'existe pas (HTTP 404); --storage en nomme un autre" + host_words(answer));
  if (status == 404)
    return failed(name + " ne connaît pas cette adresse d'envoi (HTTP 404): "_latin1 +
                  "est-ce bien un " + name + "? (--host-kind)");
  return failed(name + " a refusé le fichier (HTTP "_latin1 + std::to_string(status) + ")" +
                host_words(answer));
}

std::string exchange_failure_text(const ExchangeResult& result, const std::string& shown_url) {
  std::string detail = result.detail.empty() ? "" : " (" + result.detail + ")";
  switch (result.failure) {
    case ExchangeFailure::none:
      return {};
    case ExchangeFailure::name_not_resolved:
      return "nom d'hôte introuvable: "_latin1 + shown_url + detail;
    case ExchangeFailure::connection_refused:
      return "connexion refusée par "_latin1 + shown_url +
             ": aucun serveur n'écoute à cette adresse et ce port"_latin1;
    case ExchangeFailure::unreachable:
      return "hôte injoignable: "_latin1 + shown_url + detail;
    case ExchangeFailure::stalled:
      return "l'envoi vers "_latin1 + shown_url +
             " est resté bloqué: plus aucun progrès, abandon"_latin1 + detail;
    case ExchangeFailure::certificate:
      return "certificat HTTPS de "_latin1 + shown_url +
             " non reconnu: faites-lui confiance avec --cacert FICHIER (sous Windows, importez-le "
             "dans le magasin de certificats du système)"_latin1 + detail;
    case ExchangeFailure::tls:
      return "connexion HTTPS à "_latin1 + shown_url + " impossible" + detail;
    case ExchangeFailure::stopped:
      return "envoi interrompu"_latin1;
    case ExchangeFailure::body_unreadable:
      return "lecture du fichier à envoyer impossible"_latin1 + detail;
    case ExchangeFailure::other:
      return "échange avec "_latin1 + shown_url + " impossible" + detail;
  }
  return {};
}

}  // namespace upload
