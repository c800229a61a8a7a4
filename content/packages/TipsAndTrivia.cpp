// Package 0x8045800b (five languages): the loading screens' tips and the trivia of the
// built-in bands.
//   0 the number of bands with trivia
//   from 1, per band: its name (as its songs give it), its trivia count T, then T trivia lines
//   241 the number of tips
//   242 on: the tips in showing order (a new player sees the first sixteen in this order)

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

// The tip count must sit at exactly this entry, whatever the band data holds. The loop at the
// padding step fills the gap only when the band section ends before entry 241, so bands, counts
// and trivia together must stay within entries 0 to 240.
constexpr int kTipCountEntry = 241;

// One band's trivia block. The name is written as given, and each Text5 holds one line in each of
// the five languages, in the same language order for every entry.
struct Band {
    const char* name;
    std::vector<Text5> trivia;
};

// Built once on the first call and returned by reference, so both calls in the package function
// (the count and the loop) see the same vector. With these three bands the section spans entries 0
// to 11: 1-4, 5-8, then 9-11 for the band with a single line.
const std::vector<Band>& Bands() {
    static const std::vector<Band> bands = {
        {"The Lantern Keepers",
         {{"The Lantern Keepers probten früher in einem alten Leuchtturm.",
           "The Lantern Keepers used to rehearse in an old lighthouse.",
           "The Lantern Keepers ensayaban en un viejo faro.",
           "The Lantern Keepers répétaient dans un vieux phare.",
           "I Lantern Keepers provavano in un vecchio faro."},
          {"Ihr Schlagzeuger spielt mit Sticks aus Treibholz.",
           "Their drummer plays with sticks carved from driftwood.",
           "Su batería toca con baquetas de madera de deriva.",
           "Leur batteur joue avec des baguettes en bois flotté.",
           "Il loro batterista suona con bacchette di legno di mare."}}},
        {"Copper Engine",
         {{"Copper Engine nahmen ihr erstes Album in einer Lokhalle auf.",
           "Copper Engine recorded their first album in a locomotive shed.",
           "Copper Engine grabaron su primer disco en un depósito de locomotoras.",
           "Copper Engine ont enregistré leur premier album dans un dépôt de locomotives.",
           "I Copper Engine hanno registrato il primo album in un deposito di locomotive."},
          {"Der Bassist baut seine Verstärker selbst.", "Their bassist builds his own amplifiers.",
           "Su bajista construye sus propios amplificadores.",
           "Leur bassiste fabrique ses propres amplis.",
           "Il loro bassista costruisce da sé i suoi amplificatori."}}},
        {"Mira & the Moths",
         {{"Mira schrieb ihren ersten Walzer mit zwölf Jahren.",
           "Mira wrote her first waltz when she was twelve.",
           "Mira escribió su primer vals a los doce años.",
           "Mira a écrit sa première valse à douze ans.",
           "Mira ha scritto il suo primo valzer a dodici anni."}}},
    };
    return bands;
}

// The vector order is the showing order. It holds seventeen tips, so the last one is written at
// entry 242 + 16 = 258.
const std::vector<Text5>& Tips() {
    static const std::vector<Text5> tips = {
        {"Tippe die Noten, wenn sie die Linie erreichen.", "Tap the notes as they reach the line.",
         "Toca las notas cuando lleguen a la línea.",
         "Touche les notes quand elles atteignent la ligne.",
         "Tocca le note quando raggiungono la linea."},
        {"Halte lange Noten gedrückt, bis ihr Schweif endet.",
         "Hold long notes until their tail ends.",
         "Mantén las notas largas hasta que termine su estela.",
         "Maintiens les notes longues jusqu'au bout de leur traîne.",
         "Tieni premute le note lunghe fino alla fine della scia."},
        {"Leuchtende Phrasen füllen deine Overdrive-Anzeige.",
         "Glowing phrases fill your overdrive meter.",
         "Las frases brillantes llenan tu medidor de overdrive.",
         "Les phrases lumineuses remplissent ta jauge d'overdrive.",
         "Le frasi luminose riempiono il tuo indicatore di overdrive."},
        {"Overdrive verdoppelt deine Punkte, solange er läuft.",
         "Overdrive doubles your points while it lasts.",
         "El overdrive duplica tus puntos mientras dura.",
         "L'overdrive double tes points tant qu'il dure.",
         "L'overdrive raddoppia i tuoi punti finché dura."},
        {"Eine lange Serie erhöht deinen Multiplikator.", "A long streak raises your multiplier.",
         "Una racha larga aumenta tu multiplicador.",
         "Une longue série augmente ton multiplicateur.",
         "Una lunga serie aumenta il tuo moltiplicatore."},
        {"Behalte die Publikumsanzeige im Blick.", "Keep an eye on the crowd meter.",
         "Vigila el medidor del público.", "Garde un œil sur la jauge du public.",
         "Tieni d'occhio l'indicatore del pubblico."},
        {"Sterne auf der Tour öffnen neue Städte.", "Stars on the tour open new cities.",
         "Las estrellas de la gira abren nuevas ciudades.",
         "Les étoiles de la tournée ouvrent de nouvelles villes.",
         "Le stelle del tour aprono nuove città."},
        {"Ein Mystery-Gig zieht einen Song, den du noch nicht kennst.",
         "A mystery gig draws a song you have not played yet.",
         "Un concierto misterioso elige una canción que aún no has tocado.",
         "Un concert mystère tire un morceau que tu n'as pas encore joué.",
         "Un concerto misterioso sceglie una canzone che non hai ancora suonato."},
        {"Spiele mit bis zu drei Freunden als Band.", "Play as a band with up to three friends.",
         "Toca en banda con hasta tres amigos.", "Joue en groupe avec jusqu'à trois amis.",
         "Suona in band con un massimo di tre amici."},
        {"Gerettete Bandmitglieder spielen wieder mit.", "Bandmates you save play along again.",
         "Los compañeros que rescatas vuelven a tocar.", "Les membres sauvés rejouent avec toi.",
         "I compagni salvati tornano a suonare."},
        {"Im Gesang zählt der Takt deiner Tippgesten.",
         "In vocals, the timing of your taps counts.", "En la voz cuenta el ritmo de tus toques.",
         "Au chant, c'est le rythme de tes touches qui compte.",
         "Nella voce conta il tempo dei tuoi tocchi."},
        {"Höhere Schwierigkeit bringt mehr Fans.", "A higher difficulty earns more fans.",
         "Una dificultad mayor te da más fans.",
         "Une difficulté plus élevée rapporte plus de fans.",
         "Una difficoltà più alta porta più fan."},
        {"Im Shop findest du neue Songpakete.", "Find new song packs in the store.",
         "Encuentra nuevos paquetes de canciones en la tienda.",
         "Trouve de nouveaux packs de morceaux dans la boutique.",
         "Trova nuovi pacchetti di canzoni nel negozio."},
        {"Vergleiche deine Ergebnisse in den Bestenlisten.",
         "Compare your scores on the leaderboards.",
         "Compara tus puntuaciones en las clasificaciones.",
         "Compare tes scores dans les classements.",
         "Confronta i tuoi punteggi nelle classifiche."},
        {"Lautstärke und Vibration stellst du in den Optionen ein.",
         "Set volume and vibration in the options.",
         "Ajusta el volumen y la vibración en las opciones.",
         "Règle le volume et la vibration dans les options.",
         "Regola volume e vibrazione nelle opzioni."},
        {"Pausiere jederzeit mit der Taste links unten.",
         "Pause at any time with the key at the bottom left.",
         "Pausa en cualquier momento con la tecla de abajo a la izquierda.",
         "Mets en pause à tout moment avec la touche en bas à gauche.",
         "Metti in pausa in qualsiasi momento con il tasto in basso a sinistra."},
        {"Ein perfekter Song bringt fünf Sterne.", "A flawless song earns five stars.",
         "Una canción perfecta da cinco estrellas.", "Un morceau parfait rapporte cinq étoiles.",
         "Una canzone perfetta vale cinque stelle."},
    };
    return tips;
}

} // namespace

// Entries are appended in order, so every index in the layout follows from the number of Add calls
// made before it. The only fixed index is forced by the padding step.
TARNWICK_PACKAGE(tips_and_trivia) {
    Description p("tips-and-trivia", packages::kTipsAndTrivia);
    // Entry 0 is the band count, taken from the vector itself so it always matches the blocks
    // written next.
    p.Add(Int(static_cast<int32_t>(Bands().size())));
    for (const Band& band : Bands()) {
        p.Add(bundle::String(band.name));
        // A reader needs this count to know how many of the following entries are trivia lines
        // before the next band's name. It is why bands may hold different numbers of lines.
        p.Add(Int(static_cast<int32_t>(band.trivia.size())));
        for (const Text5& line : band.trivia) {
            p.Add(bundle::String(line));
        }
    }
    // Pads with zero entries until the entry count reaches 241, so the tip count is added at index
    // 241. With the current bands, entries 0 to 11 are used and 229 zeros fill 12 to 240. If the
    // bands ever reached 241 entries or more, the loop would add nothing.
    while (static_cast<int>(p.GetEntries().size()) < kTipCountEntry) {
        p.Add(Int(0));
    }
    // Entry 241 is the tip count, 17 with the current list.
    p.Add(Int(static_cast<int32_t>(Tips().size())));
    // Tips follow from entry 242 on in vector order. This keeps the order in which a new player
    // first sees them.
    for (const Text5& tip : Tips()) {
        p.Add(bundle::String(tip));
    }
    return p;
}
