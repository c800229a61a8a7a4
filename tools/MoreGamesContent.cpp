/*
 * Builds the made-up catalogue, texture list and picture set for the more-games screen and writes
 * them as data files through the writer functions. ContentGames turns each game into one
 * GameRecord per language through AddGame. ContentTextures draws the texture pack's entries.
 * WriteContent serialises both, along with six string banks, one picture file per kPictures entry
 * and a placeholder trailer. Pictures are written only from kPictures and not from the records, so
 * an id given to a game gets no file unless it is also listed there.
 */
#include "MoreGamesContent.h"

#include <sys/stat.h>

#include <map>

namespace moregames_data {

namespace {

// Drawing recipe for one picture: id picks the file name through PictureFileName, top and bottom
// are 0xRRGGBB gradient ends (a button uses only top, as its disc colour), compress sends the
// pixels through Compress, and button draws an RGBA info icon instead of a 565 card.
struct PictureSpec {
    uint32_t id;
    uint32_t width;
    uint32_t height;
    uint32_t top;
    uint32_t bottom;
    bool compress;
    bool button;
};

// Every picture the catalogue names, by id (file names z, zy, yy, zx, yx, aa, nny, x, w).
const PictureSpec kPictures[] = {
    {0, 256, 256, 0x3060C0, 0x102040, true, false},    // Starfall front (z)
    {26, 256, 170, 0x203050, 0x90A0C0, false, false},  // Starfall back, wide (zy)
    {27, 64, 64, 0xE0A020, 0, false, true},            // Starfall button (yy)
    {52, 192, 192, 0x20A0A0, 0x104848, true, false},   // Cobalt front (zx)
    {53, 170, 256, 0x405060, 0xB0C0D0, false, false},  // Cobalt back, upright (yx)
    {675, 256, 256, 0xE06080, 0x602030, false, false}, // Pebble front (aa)
    {1000, 256, 256, 0xD08020, 0x503010, true, false}, // Lantern front (nny)
    {2, 256, 256, 0x8040C0, 0x301850, false, false},   // Hoshi front (x)
    {3, 224, 224, 0x40B040, 0x185018, true, false},    // Maple front (w)
};

// The language bits of the catalogue's masks.
constexpr uint32_t kEnglish = 1;
constexpr uint32_t kJapanese = 2;
constexpr uint32_t kGerman = 4;
constexpr uint32_t kFrench = 8;
constexpr uint32_t kItalian = 16;
constexpr uint32_t kSpanish = 32;

// English words that also stand for Japanese (whose own game leads its list).
constexpr uint32_t kEnglishAndJapanese = kEnglish | kJapanese;

// A game's words for the languages of a mask.
struct Words {
    uint32_t languages;
    std::u16string description;
    std::u16string caption;
};

// One record per language of a game shown in several: the screen takes the records whose mask
// meets the player's language, and its string bank from the first of them, so each language
// gets its own words and its own bank.
void AddGame(std::vector<GameRecord>& games, const GameRecord& game,
             const std::vector<Words>& words) {
    // One copy per Words entry, in list order; title, ids and links stay as set on game, while any
    // description, caption or mask already on game is replaced.
    for (const Words& w : words) {
        GameRecord record = game;
        record.description = w.description;
        record.caption = w.caption;
        record.languageMask = w.languages;
        games.push_back(record);
    }
}

} // namespace

// Builds 21 records in the order they are written: Lantern (German only) and Hoshi (Japanese only)
// as single records, then five each for Starfall and Cobalt, four for Pebble and five for Maple.
std::vector<GameRecord> ContentGames() {
    std::vector<GameRecord> games;
    GameRecord lantern;
    lantern.title = u"Laternenreise";
    lantern.description = u"Führe die Laterne durch den Nebel und finde alle Glühwürmchen.";
    lantern.caption = u"Jetzt laden";
    lantern.languageMask = kGerman;
    lantern.frontId = 1000;
    lantern.storeURL = "https://store.tarnwick.invalid/app?id=1004";
    lantern.productText = "tarnwick.lantern";
    games.push_back(lantern);

    GameRecord hoshi;
    hoshi.title = u"Hoshi Drift";
    hoshi.description = u"Hoshi o atsumete, ginga o kakenukeyou!";
    hoshi.caption = u"Download";
    hoshi.languageMask = kJapanese;
    hoshi.frontId = 2;
    hoshi.storeURL = "https://store.tarnwick.invalid/app?id=1005";
    hoshi.productText = "tarnwick.hoshi";
    games.push_back(hoshi);

    GameRecord starfall;
    starfall.title = u"Starfall Skies";
    starfall.flags = 0x1 | 0x4;
    starfall.frontId = 0;
    starfall.backId = 26;
    starfall.buttonId = 27;
    starfall.storeURL = "https://store.tarnwick.invalid/app?id=1001";
    starfall.extraText = "starfall";
    // Only this link has a matching file, because WriteContent writes Movies/starfall.mov and no
    // other movie.
    starfall.movieLink = "starfall.mov";
    starfall.productText = "tarnwick.starfall";
    AddGame(
        games, starfall,
        {{kEnglishAndJapanese,
          u"Catch falling stars in time with the music across forty night skies.", u"Get it now"},
         {kGerman, u"Fange Sternschnuppen im Takt der Musik unter vierzig Nachthimmeln.",
          u"Jetzt holen"},
         {kFrench, u"Attrape les étoiles filantes en rythme sous quarante ciels nocturnes.",
          u"Télécharger"},
         {kItalian, u"Cattura le stelle cadenti a tempo di musica sotto quaranta cieli notturni.",
          u"Scaricalo"},
         {kSpanish, u"Atrapa estrellas fugaces al ritmo de la música en cuarenta cielos nocturnos.",
          u"Consíguelo"}});

    GameRecord cobalt;
    cobalt.title = u"Cobalt Harbor";
    cobalt.flags = 0x1 | 0x2;
    cobalt.frontId = 52;
    cobalt.backId = 53;
    cobalt.storeURL = "https://store.tarnwick.invalid/app?id=1002";
    cobalt.movieLink = "cobalt.MOV";
    cobalt.productText = "tarnwick.cobalt";
    AddGame(
        games, cobalt,
        {{kEnglishAndJapanese,
          u"Build a harbour town, trade with passing ships and weather the storms.", u"Free trial"},
         {kGerman, u"Baue eine Hafenstadt, handle mit Schiffen und trotze den Stürmen.",
          u"Gratis testen"},
         {kFrench, u"Bâtis une ville portuaire, commerce avec les navires et brave les tempêtes.",
          u"Essai gratuit"},
         {kItalian, u"Costruisci una città portuale, commercia con le navi e sfida le tempeste.",
          u"Prova gratis"},
         {kSpanish,
          u"Construye un pueblo portuario, comercia con los barcos y resiste las tormentas.",
          u"Prueba gratis"}});

    GameRecord pebble;
    pebble.title = u"Pebble Parade";
    pebble.frontId = 675;
    pebble.storeURL = "https://store.tarnwick.invalid/app?id=1003";
    pebble.productText = "tarnwick.pebble";
    // Pebble Parade is not offered in German or Japanese.
    AddGame(games, pebble,
            {{kEnglish, u"Line up the pebbles, clear the river, and race the tide.", u"Buy"},
             {kFrench, u"Aligne les galets, dégage la rivière et devance la marée.", u"Acheter"},
             {kItalian, u"Allinea i sassi, libera il fiume e batti la marea.", u"Compra"},
             {kSpanish, u"Alinea los guijarros, despeja el río y gana a la marea.", u"Comprar"}});

    GameRecord maple;
    maple.title = u"Maple Rally";
    maple.frontId = 3;
    maple.storeURL = "https://store.tarnwick.invalid/app?id=1006";
    maple.movieLink = "https://movies.tarnwick.invalid/maple-rally.mp4";
    maple.productText = "tarnwick.maple";
    AddGame(games, maple,
            {{kEnglishAndJapanese, u"Race down autumn roads in tiny cars.", u"Get it"},
             {kGerman, u"Rase mit winzigen Autos über herbstliche Straßen.", u"Holen"},
             {kFrench, u"Fonce sur les routes d'automne en petites voitures.", u"Obtenir"},
             {kItalian, u"Sfreccia su strade autunnali con auto minuscole.", u"Prendilo"},
             {kSpanish, u"Corre por carreteras otoñales en coches diminutos.", u"Consíguelo"}});
    return games;
}

// Entries go into the pack in this order, which is also the order of their pixel data in
// mgtexture.dat. The card is 64x64 RGB565, the glow 64x64 RGBA and the icons 32x32 RGBA; only
// entries whose last field is true are compressed.
std::vector<TextureSpec> ContentTextures() {
    std::vector<TextureSpec> textures;
    TextureSpec fallback{"default", 4, 0x8, 64, 64, MakeCardPicture(64, 64, 0x707070, 0x404040),
                         true};
    textures.push_back(fallback);
    textures.push_back({"glow", 0, 0x8, 64, 64, MakeGlow(64), true});
    textures.push_back({"arrow", 0, 0, 32, 32, MakeIcon("arrow", 32, 0x3070D0), false});
    textures.push_back({"play", 0, 0, 32, 32, MakeIcon("play", 32, 0x20A040), false});
    textures.push_back({"info", 0, 0, 32, 32, MakeIcon("info", 32, 0x2060E0), false});
    textures.push_back({"exit", 0, 0x4, 32, 32, MakeIcon("exit", 32, 0xC03030), true});
    return textures;
}

bool WriteContent(const std::string& folder) {
    bool ok = WriteFile(folder + "/mgtoc.dat", WriteCatalogue(ContentGames()));
    const std::map<std::string, std::vector<std::u16string>> banks = {
        {"en", {u"More Games", u"Play the trailer", u"More info", u"Back"}},
        {"de", {u"Mehr Spiele", u"Trailer ansehen", u"Mehr erfahren", u"Zurück"}},
        {"fr", {u"Plus de jeux", u"Voir la bande-annonce", u"En savoir plus", u"Retour"}},
        {"it", {u"Altri giochi", u"Guarda il trailer", u"Scopri di più", u"Indietro"}},
        {"es", {u"Más juegos", u"Ver el tráiler", u"Más información", u"Volver"}},
        {"ja", {u"Motto geemu", u"Toreeraa", u"Shousai", u"Modoru"}},
    };
    // std::map walks its keys in sorted order, so the banks come out as de, en, es, fr, it, ja,
    // each written to mgstrbnk<code>.dat.
    for (const auto& [code, strings] : banks) {
        // The write call sits left of && ok, so it runs even after an earlier failure, and ok can
        // only fall to false.
        ok = WriteFile(folder + "/mgstrbnk" + code + ".dat", WriteStringBank(strings)) && ok;
    }
    ok = WriteFile(folder + "/mgtexture.dat", WriteTexturePack(ContentTextures())) && ok;
    for (const PictureSpec& p : kPictures) {
        // A button is a square RGBA icon whose side is width (height unused), four bytes per
        // pixel; a card is 565 at two bytes per pixel, so the 256x256 Starfall front is 131072
        // bytes before compression.
        const Bytes pixels = p.button ? MakeIcon("info", p.width, p.top)
                                      : MakeCardPicture(p.width, p.height, p.top, p.bottom);
        // u and v are the share of a 256-pixel frame the picture fills: a width of 170 gives 170 /
        // 256 = 0.6640625, and 256 gives 1.0. Buttons are always written with 1.0.
        const float u = static_cast<float>(p.width) / 256.0f;
        const float v = static_cast<float>(p.height) / 256.0f;
        ok = WriteFile(folder + "/" + PictureFileName(p.id),
                       WritePicture(p.width, p.height, p.button ? 1.0f : u, p.button ? 1.0f : v,
                                    pixels, p.compress)) &&
             ok;
    }
    ::mkdir((folder + "/Movies").c_str(), 0755);
    // mkdir's result is ignored, so an existing Movies folder is simply reused; if the folder
    // cannot be made, this write fails and turns ok false. The file holds exactly the text's
    // bytes, with no NUL.
    const std::string placeholder = "a trailer placeholder: this machine has no movie decoder\n";
    ok =
        WriteFile(folder + "/Movies/starfall.mov", Bytes(placeholder.begin(), placeholder.end())) &&
        ok;
    return ok;
}

} // namespace moregames_data
