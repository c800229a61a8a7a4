// Package 0x804f8082 (five languages): the application's base texts. 3 is the ellipsis that
// shortens a text too long for its place (three characters); 82, 83 and 84 are the addresses
// of the licence, the privacy policy and the terms of service.

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(app_texts) {
    Description p("app-texts", packages::kAppTexts);
    AddTexts(
        p, 85,
        {
            {3, {"...", "...", "...", "...", "..."}},
            {82,
             {"https://tarnwick.example/de/lizenz", "https://tarnwick.example/en/licence",
              "https://tarnwick.example/es/licencia", "https://tarnwick.example/fr/licence",
              "https://tarnwick.example/it/licenza"}},
            {83,
             {"https://tarnwick.example/de/datenschutz", "https://tarnwick.example/en/privacy",
              "https://tarnwick.example/es/privacidad",
              "https://tarnwick.example/fr/confidentialite",
              "https://tarnwick.example/it/privacy"}},
            {84,
             {"https://tarnwick.example/de/nutzungsbedingungen",
              "https://tarnwick.example/en/terms", "https://tarnwick.example/es/terminos",
              "https://tarnwick.example/fr/conditions", "https://tarnwick.example/it/termini"}},
        });
    return p;
}
