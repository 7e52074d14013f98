#pragma once

#include <optional>
#include <string_view>

namespace zidezo {

// How a mail connection is protected. Plain text is allowed only to a loopback address.
enum class TMailSecurity {
  Implicit = 0,  // TLS from the first byte (SMTPS 465, POP3S 995)
  StartTls = 1,  // STARTTLS / STLS on the plain port (587 or 25, 110)
  Plain = 2,     // no TLS: loopback servers only
};

// The port a server uses by default for that protection; a stored port of 0 means this one.
int DefaultSmtpPort(TMailSecurity security);
int DefaultPop3Port(TMailSecurity security);

// A stored protection number; fallback for a number that names none.
TMailSecurity MailSecurityOf(int value, TMailSecurity fallback);
// The names the command line uses: "tls", "starttls", "plain".
const char* MailSecurityName(TMailSecurity security);
std::optional<TMailSecurity> ParseMailSecurity(std::string_view name);

}  // namespace zidezo
