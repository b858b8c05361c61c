#include "upload/host_answer.h"

#include "text/latin1_literal.h"
#include "upload/host_kind_description.h"
#include "upload/json_value.h"

namespace upload {

namespace {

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

// What a status means for every kind, after the kind's own table: a 200 is
// taken as a 201.
constexpr StatusMeaning every_kind_answers[] = {
    {200, UploadMeaning::stored},
    {415, UploadMeaning::type_refused},
};

const StatusMeaning* meaning_of(std::span<const StatusMeaning> table, int status) {
  for (const StatusMeaning& row : table)
    if (row.status == status) return &row;
  return nullptr;
}

UploadReport failed(std::string error) {
  UploadReport report;
  report.error = std::move(error);
  return report;
}

UploadReport read_stored(const UploadAsk& ask, const HttpAnswer& answer) {
  const std::string name(kind_name(ask.kind));
  std::optional<StoredReading> reading = ask.kind.description().read_stored(ask, answer);
  if (!reading)
    return failed(name + " a répondu "_latin1 + std::to_string(answer.status) +
                  " sans JSON lisible: impossible de savoir où est le fichier"_latin1);
  UploadReport report;
  report.stored = true;
  report.remote_path = std::move(reading->remote_path);
  // Not asked, not started: there is nothing to read.
  report.print_started = ask.start ? reading->print_started : std::optional<bool>(false);
  return report;
}

// The words for a refusal, |row| or none: the status is not in the tables.
std::string refusal_text(const StatusMeaning* row, const UploadAsk& ask,
                         const HttpAnswer& answer) {
  const std::string name(kind_name(ask.kind));
  const std::string status = std::to_string(answer.status);
  switch (row ? row->meaning : UploadMeaning::stored) {
    case UploadMeaning::key_refused:
      return key_refused_text(name, answer.status);
    case UploadMeaning::file_in_use:
      return name + " imprime ce fichier; il n'a pas été remplacé"_latin1 + host_words(answer);
    case UploadMeaning::too_large:
      return name + " refuse le fichier (HTTP " + status + "): trop gros pour sa limite d'envoi" +
             (row->detail.empty() ? "" : " (" + std::string(row->detail) + ")") +
             host_words(answer);
    case UploadMeaning::type_refused:
      return name + " refuse ce type de fichier (HTTP " + status + ")" + host_words(answer);
    case UploadMeaning::checksum_refused:
      return name + " a refusé la somme de contrôle SHA-256 du fichier (HTTP "_latin1 + status +
             "): il a reçu autre chose que ce qui a été envoyé; il ne l'a pas gardé"_latin1;
    case UploadMeaning::storage_missing:
      return name + ": le stockage \"" + ask.storage + "\" n'existe pas (HTTP " + status +
             "); --storage en nomme un autre" + host_words(answer);
    case UploadMeaning::not_an_upload_address:
      return name + " ne connaît pas cette adresse d'envoi (HTTP "_latin1 + status +
             "): est-ce bien un " + name + "? (--host-kind)";
    case UploadMeaning::stored:
      break;
  }
  return name + " a refusé le fichier (HTTP "_latin1 + status + ")" + host_words(answer);
}

}  // namespace

std::string key_refused_text(std::string_view host_name, int status) {
  return "clé d'API refusée par "_latin1 + std::string(host_name) + " (HTTP " +
         std::to_string(status) + "): vérifiez VISOR_API_KEY ou --api-key-file"_latin1;
}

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
  if (std::string common = common_answer_error(kind_name(ask.kind), answer); !common.empty())
    return failed(common);
  const StatusMeaning* row = meaning_of(ask.kind.description().answers, answer.status);
  if (!row) row = meaning_of(every_kind_answers, answer.status);
  if (row && row->meaning == UploadMeaning::stored) return read_stored(ask, answer);
  return failed(refusal_text(row, ask, answer));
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
    case ExchangeFailure::out_of_time:
      return shown_url + " n'a pas répondu à temps"_latin1;
    case ExchangeFailure::body_unreadable:
      return "lecture du fichier à envoyer impossible"_latin1 + detail;
    case ExchangeFailure::other:
      return "échange avec "_latin1 + shown_url + " impossible" + detail;
  }
  return {};
}

}  // namespace upload
