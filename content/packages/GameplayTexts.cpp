// Package 0x80548084 (five languages): the game scenes' texts.
//   0    empty
//   1-7  the solo meter's ratings for under 60 %, 60-69, 70-79, 80-89, 90-94, 95-99 and 100 %

#include "songs/PackageIdsGenerated.h"
#include "tools/bundle/Objects.h"

using namespace bundle;

// Builds the game scenes' text package: it declares the application texts as a dependency, then
// adds the solo meter's ratings, each given as five translations.
TARNWICK_PACKAGE(gameplay_texts) {
    Description p("gameplay-texts", packages::kGameplayTexts);
    p.DependsOn({packages::kAppTexts});
    // Every row lists its translations in the same order (German, English, Spanish, French,
    // Italian), and entry 0 gets no row here.
    AddTexts(p, 8,
             {{1, {"Na ja", "Meh", "Regular", "Bof", "Mah"}},
              {2, {"Okay", "Okay", "Aceptable", "Correct", "Discreto"}},
              {3, {"Gut", "Good", "Bien", "Bien", "Buono"}},
              {4, {"Stark", "Great", "Genial", "Super", "Ottimo"}},
              {5, {"Klasse!", "Awesome!", "\u00a1Incre\u00edble!", "G\u00e9nial !", "Fantastico!"}},
              {6, {"Fantastisch!", "Amazing!", "\u00a1Asombroso!", "Fabuleux !", "Strepitoso!"}},
              {7, {"Perfekt!", "Perfect!", "\u00a1Perfecto!", "Parfait !", "Perfetto!"}}});
    return p;
}
