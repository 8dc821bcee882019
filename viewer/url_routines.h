// Splitting and resolving the addresses of links, pictures and style sheets.
#pragma once

#include <string>
#include <string_view>

namespace viewer {

// The trimmed URL without its query, up to and including the last "/" after the "//"; the URL + "/" when there is
// no such "/" ("http://h/a/b.html?x=/y" gives "http://h/a/", "http://h" gives "http://h/").
std::string GetUrlBase(std::string_view url);
// rel against base (given a trailing "/"): appended, or after base's scheme when it starts with "//", or after
// base's root (its host) when it starts with one "/"; then "/./" becomes "/" and "/../" removes itself and the
// segment before it (at the root just "../"), in the path only, never in a query or fragment.
std::string ResolveRelativeUrl(std::string_view base, std::string_view rel);
// "://" before the first "/" of the URL without its query, or "mailto:" in it (any case).
bool IsAbsoluteUrl(std::string_view url);
// The protocol of SplitUrl in lower case.
std::string GetUrlScheme(std::string_view url);
// protocol://user:password@host:port/path. Without "://": "http:" and "mailto:" give their protocol ("http:x"
// is the path "x"), a URL beginning with a single "/" is an "http" path, "//host/path" has no protocol, and any
// other URL is all path.
void SplitUrl(std::string_view url, std::string& protocol, std::string& user, std::string& password, std::string& host,
              std::string& port, std::string& path);
// An address of a style sheet ("url(...)" without its wrapper) made absolute against the sheet's base: a base
// with "://" resolves it as a URL; otherwise the base is a folder and the address a file path (UrlToDosPath),
// used as it is when absolute ("/..." or a URL of another scheme than "file"), else put after the folder.
std::string ResolveStyleUrl(std::string_view address, std::string_view basePath);

}  // namespace viewer
