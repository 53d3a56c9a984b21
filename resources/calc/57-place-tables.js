// SPDX-License-Identifier: MIT
// Place names for time zones: the city of every zone that the system's
// time-zone database lists as a place, the world's large cities that are
// not zone names, countries that keep one time, US states, Canadian
// provinces, Australian states, and the common zone abbreviations.
//
// Choices where a name is ambiguous:
// - IST is India (not Ireland or Israel); CST is US Central (not China or
//   Cuba); AST is Atlantic (not Arabia); BST is British Summer Time (not
//   Bangladesh); GST is the Gulf (not South Georgia).
// - An abbreviation stands for its region, so daylight saving follows the
//   date: "PST" in July reads as Pacific time, shown as PDT.
// - Georgia is the US state (the country is "Tbilisi"); Washington is the
//   capital ("Washington state" for the state); Victoria is the Australian
//   state; San Jose is California; San Juan is Puerto Rico; Birmingham,
//   Newcastle and Hamilton are the British and Canadian cities.
// - Countries with several times get their main zone only where almost all
//   of the country keeps it (China, Spain, Portugal, Chile, Ecuador, New
//   Zealand, Ukraine, Papua New Guinea); others (the US, Canada, Russia,
//   Brazil, Australia, Mexico, Indonesia...) are read by city or state.
// The tables are text that 58-places.js searches; as text of their own,
// outside its code, the script's host hands them over on first use rather
// than the script engine reading them at every load or with that code.
Calc.placeTables = function () {
  "use strict";

  // Each table has one zone a line, "Zone|Place,Place", each place written
  // as shown in answers, and in one row only (a test checks).
  var CITIES = `
Asia/Kolkata|Mumbai,Bombay,Delhi,New Delhi,Bangalore,Bengaluru,Chennai,Madras,Hyderabad,Ahmedabad,Pune,Surat,Jaipur,Lucknow,Kanpur,Nagpur,Indore,Bhopal,Patna,Vadodara,Ludhiana,Agra,Nashik,Varanasi,Amritsar,Chandigarh,Kochi,Cochin,Goa,Coimbatore,Visakhapatnam,Thiruvananthapuram,Trivandrum,Mysore,Mysuru,Noida,Gurgaon,Gurugram,Bhubaneswar,Guwahati,Ranchi,Raipur,Srinagar,Madurai,Calcutta
Asia/Karachi|Lahore,Islamabad,Rawalpindi,Faisalabad,Peshawar,Multan,Quetta
Asia/Dhaka|Chittagong,Chattogram,Khulna,Sylhet,Dacca
Asia/Shanghai|Beijing,Peking,Guangzhou,Canton,Shenzhen,Chengdu,Chongqing,Tianjin,Wuhan,Xian,Hangzhou,Nanjing,Suzhou,Shenyang,Harbin,Qingdao,Dalian,Xiamen,Kunming,Changsha,Zhengzhou,Jinan,Fuzhou,Hefei,Nanning,Guiyang,Lanzhou,Taiyuan,Shijiazhuang,Changchun,Ningbo,Dongguan,Foshan,Wuxi,Lhasa,Sanya,Zhuhai,Hainan
Asia/Tokyo|Osaka,Kyoto,Yokohama,Nagoya,Sapporo,Kobe,Fukuoka,Kawasaki,Hiroshima,Sendai,Okinawa,Naha,Nara,Kitakyushu
Asia/Seoul|Busan,Pusan,Incheon,Daegu,Daejeon,Gwangju,Ulsan,Suwon
Asia/Taipei|Kaohsiung,Taichung,Tainan,Taoyuan
Asia/Manila|Quezon City,Cebu,Davao,Makati
Asia/Jakarta|Surabaya,Bandung,Medan,Semarang,Palembang,Yogyakarta
Asia/Makassar|Bali,Denpasar,Balikpapan
Asia/Bangkok|Chiang Mai,Phuket,Pattaya
Asia/Ho_Chi_Minh|Ho Chi Minh City,Hanoi,Saigon,Da Nang,Haiphong
Asia/Kuala_Lumpur|KL,Penang,George Town,Johor Bahru,Malacca
Asia/Kuching|Kota Kinabalu,Sabah,Sarawak
Asia/Yangon|Mandalay,Naypyidaw,Rangoon
Asia/Phnom_Penh|Siem Reap
Asia/Kathmandu|Pokhara,Katmandu
Asia/Colombo|Kandy
Asia/Dubai|Abu Dhabi,Sharjah,Ajman,Al Ain
Asia/Riyadh|Jeddah,Mecca,Makkah,Medina,Dammam,Khobar
Asia/Qatar|Doha
Asia/Bahrain|Manama
Asia/Kuwait|Kuwait City
Asia/Tehran|Mashhad,Isfahan,Shiraz,Tabriz,Karaj
Asia/Baghdad|Basra,Mosul,Erbil
Asia/Jerusalem|Tel Aviv,Haifa,Eilat
Asia/Damascus|Aleppo,Homs
Europe/Istanbul|Ankara,Izmir,Antalya,Bursa,Adana
Asia/Almaty|Astana,Nur Sultan,Shymkent,Karaganda
Asia/Tbilisi|Batumi
Asia/Kabul|Kandahar,Herat
Europe/Moscow|Saint Petersburg,Leningrad,Nizhny Novgorod,Kazan,Sochi,Rostov,Rostov on Don,Voronezh,Krasnodar
Asia/Yekaterinburg|Chelyabinsk,Perm,Ufa,Tyumen
Asia/Novosibirsk|Akademgorodok
Asia/Vladivostok|Khabarovsk
Europe/Kyiv|Kharkiv,Kharkov,Odesa,Odessa,Dnipro,Lviv,Zaporizhzhia,Kiev
Europe/Warsaw|Krakow,Cracow,Lodz,Wroclaw,Poznan,Gdansk,Szczecin,Katowice
Europe/Prague|Brno,Ostrava
Europe/Budapest|Debrecen
Europe/Vienna|Salzburg,Graz,Innsbruck,Linz
Europe/Zurich|Geneva,Basel,Bern,Lausanne,Lucerne,Lugano
Europe/Berlin|Munich,Munchen,Hamburg,Frankfurt,Cologne,Koln,Stuttgart,Dusseldorf,Dortmund,Essen,Leipzig,Bremen,Dresden,Hanover,Hannover,Nuremberg,Bonn,Heidelberg,Mannheim,Karlsruhe,Aachen
Europe/Paris|Marseille,Lyon,Toulouse,Nice,Nantes,Strasbourg,Montpellier,Bordeaux,Lille,Rennes,Cannes,Grenoble
Europe/Brussels|Antwerp,Ghent,Bruges,Liege
Europe/Amsterdam|Rotterdam,The Hague,Den Haag,Utrecht,Eindhoven
Europe/London|Birmingham,Manchester,Liverpool,Leeds,Glasgow,Edinburgh,Bristol,Sheffield,Newcastle,Cardiff,Belfast,Nottingham,Leicester,Southampton,Brighton,Oxford,Cambridge,Aberdeen,York,Coventry,Bradford
Europe/Dublin|Cork,Galway,Limerick
Europe/Madrid|Barcelona,Valencia,Seville,Sevilla,Zaragoza,Malaga,Bilbao,Palma,Mallorca,Majorca,Ibiza,Alicante,Granada,Valladolid
Atlantic/Canary|Canary Islands,Canaries,Tenerife,Gran Canaria,Las Palmas,Lanzarote
Europe/Lisbon|Porto,Oporto,Faro,Braga
Europe/Rome|Milan,Milano,Naples,Napoli,Turin,Torino,Florence,Firenze,Venice,Venezia,Bologna,Genoa,Genova,Palermo,Bari,Catania,Verona,Pisa
Europe/Athens|Thessaloniki,Patras,Heraklion,Crete
Europe/Sofia|Plovdiv,Varna
Europe/Bucharest|Cluj Napoca,Cluj,Timisoara,Iasi,Constanta
Europe/Belgrade|Novi Sad
Europe/Zagreb|Split,Dubrovnik
Europe/Stockholm|Gothenburg,Goteborg,Malmo,Uppsala
Europe/Oslo|Bergen,Trondheim,Stavanger
Europe/Copenhagen|Aarhus,Odense
Europe/Helsinki|Espoo,Tampere,Turku
Europe/Tallinn|Tartu
Europe/Vilnius|Kaunas
Africa/Lagos|Abuja,Ibadan,Kano,Port Harcourt,Benin City
Africa/Cairo|Alexandria,Giza,Luxor,Aswan,Sharm el Sheikh,Hurghada
Africa/Johannesburg|Cape Town,Durban,Pretoria,Port Elizabeth,Gqeberha,Soweto,Bloemfontein
Africa/Nairobi|Mombasa
Africa/Dar_es_Salaam|Dodoma,Zanzibar,Arusha
Africa/Khartoum|Omdurman
Africa/Algiers|Oran
Africa/Casablanca|Rabat,Marrakesh,Marrakech,Fez,Fes,Tangier,Agadir
Africa/Tunis|Sfax
Africa/Tripoli|Benghazi
Africa/Accra|Kumasi
Africa/Abidjan|Yamoussoukro
Africa/Douala|Yaounde
Africa/Kampala|Entebbe
Africa/Harare|Bulawayo
Indian/Mauritius|Port Louis
Africa/Mogadishu|Hargeisa
America/New_York|New York City,NYC,Washington,Washington DC,DC,Boston,Philadelphia,Atlanta,Miami,Orlando,Tampa,Jacksonville,Charlotte,Raleigh,Baltimore,Pittsburgh,Cleveland,Columbus,Cincinnati,Buffalo,Newark,Brooklyn,Manhattan,Queens,Bronx,Richmond,Norfolk,Virginia Beach,Hartford,Providence,Albany,Rochester,Syracuse,Savannah,Charleston,Fort Lauderdale,Tallahassee,Wilmington,Burlington,Miami Beach,Key West,Atlantic City,Durham,Greensboro
America/Detroit|Ann Arbor,Grand Rapids,Lansing
America/Toronto|Ottawa,Quebec,Quebec City,Mississauga,Hamilton,Waterloo,Kitchener,Montreal
America/Chicago|Houston,Dallas,San Antonio,Austin,Fort Worth,Memphis,Nashville,Milwaukee,Minneapolis,Saint Paul,Saint Louis,Kansas City,New Orleans,Oklahoma City,Tulsa,Omaha,Des Moines,Madison,Little Rock,Montgomery,Baton Rouge,Corpus Christi,Lubbock,Wichita,Green Bay
America/Denver|Salt Lake City,Albuquerque,Colorado Springs,Cheyenne,Santa Fe,El Paso,Billings
America/Phoenix|Tucson,Scottsdale,Mesa,Flagstaff
America/Los_Angeles|LA,San Francisco,SF,San Diego,San Jose,Seattle,Portland,Las Vegas,Sacramento,Oakland,Fresno,Long Beach,Hollywood,Silicon Valley,Palo Alto,Mountain View,Cupertino,Berkeley,Spokane,Tacoma,Reno,Santa Barbara,Santa Monica,Anaheim,Irvine,Pasadena,Redmond
America/Anchorage|Fairbanks
Pacific/Honolulu|Maui,Oahu,Waikiki
America/Vancouver|Surrey,Burnaby,Whistler,Kelowna
America/Edmonton|Calgary,Red Deer
America/Regina|Saskatoon
America/Mexico_City|Guadalajara,Puebla,Leon,Acapulco,Oaxaca,Queretaro,Veracruz,Toluca,San Luis Potosi,Aguascalientes,Morelia
America/Tijuana|Mexicali,Ensenada
America/Cancun|Playa del Carmen,Tulum
America/Mazatlan|Culiacan
America/Ciudad_Juarez|Ciudad Juarez,Juarez
America/Guatemala|Guatemala City
America/El_Salvador|San Salvador
America/Tegucigalpa|San Pedro Sula
America/Panama|Panama City
America/Jamaica|Kingston,Montego Bay
America/Puerto_Rico|San Juan
America/Bogota|Medellin,Cali,Barranquilla,Cartagena
America/Caracas|Maracaibo
America/Lima|Cusco,Cuzco,Arequipa
America/Guayaquil|Quito
America/La_Paz|Sucre,Cochabamba
America/Santiago|Valparaiso
America/Argentina/Buenos_Aires|Rosario,Mar del Plata
America/Montevideo|Punta del Este
America/Sao_Paulo|Rio de Janeiro,Rio,Brasilia,Belo Horizonte,Curitiba,Porto Alegre,Campinas,Santos,Florianopolis,Goiania
America/Bahia|Salvador
America/Guyana|Georgetown
America/Coyhaique|Aysen
Australia/Sydney|Canberra,Wollongong
Australia/Melbourne|Geelong
Australia/Brisbane|Gold Coast,Sunshine Coast,Cairns,Townsville
Australia/Perth|Fremantle
Australia/Hobart|Launceston
Pacific/Auckland|Wellington,Christchurch,Queenstown,Dunedin,Tauranga
Pacific/Fiji|Suva,Nadi
Pacific/Tahiti|Papeete,Bora Bora
Pacific/Guam|Hagatna
Indian/Christmas|Christmas Island
Pacific/Easter|Easter Island
Pacific/Wake|Wake Island
`;

  var REGIONS = `
America/New_York|Connecticut,Delaware,Florida,Georgia,Indiana,Kentucky,Maine,Maryland,Massachusetts,Michigan,New Hampshire,New Jersey,New York State,North Carolina,Ohio,Pennsylvania,Rhode Island,South Carolina,Vermont,Virginia,West Virginia,District of Columbia
America/Chicago|Alabama,Arkansas,Illinois,Iowa,Kansas,Louisiana,Minnesota,Mississippi,Missouri,Nebraska,North Dakota,Oklahoma,South Dakota,Tennessee,Texas,Wisconsin
America/Denver|Colorado,Montana,New Mexico,Utah,Wyoming,Idaho
America/Phoenix|Arizona
America/Los_Angeles|California,Nevada,Oregon,Washington State
America/Anchorage|Alaska
Pacific/Honolulu|Hawaii
America/Toronto|Ontario
America/Vancouver|British Columbia
America/Edmonton|Alberta,Northwest Territories
America/Winnipeg|Manitoba
America/Regina|Saskatchewan
America/Halifax|Nova Scotia,Prince Edward Island
America/Moncton|New Brunswick
America/St_Johns|Newfoundland
America/Whitehorse|Yukon
America/Iqaluit|Nunavut
Australia/Sydney|New South Wales,NSW,Australian Capital Territory,ACT
Australia/Melbourne|Victoria
Australia/Brisbane|Queensland
Australia/Adelaide|South Australia
Australia/Perth|Western Australia
Australia/Hobart|Tasmania
Australia/Darwin|Northern Territory
`;

  var COUNTRIES = `
Europe/Andorra|Andorra
Asia/Dubai|United Arab Emirates,UAE,Emirates
Asia/Kabul|Afghanistan
America/Antigua|Antigua and Barbuda,Antigua
America/Anguilla|Anguilla
Europe/Tirane|Albania
Asia/Yerevan|Armenia
Africa/Luanda|Angola
America/Argentina/Buenos_Aires|Argentina
Pacific/Pago_Pago|American Samoa
Europe/Vienna|Austria
America/Aruba|Aruba
Europe/Mariehamn|Aland Islands,Aland
Asia/Baku|Azerbaijan
Europe/Sarajevo|Bosnia and Herzegovina,Bosnia
America/Barbados|Barbados
Asia/Dhaka|Bangladesh
Europe/Brussels|Belgium
Africa/Ouagadougou|Burkina Faso
Europe/Sofia|Bulgaria
Asia/Bahrain|Bahrain
Africa/Bujumbura|Burundi
Africa/Porto-Novo|Benin
America/St_Barthelemy|Saint Barthelemy
Atlantic/Bermuda|Bermuda
Asia/Brunei|Brunei
America/La_Paz|Bolivia
America/Kralendijk|Bonaire
America/Nassau|Bahamas,The Bahamas
Asia/Thimphu|Bhutan
Africa/Gaborone|Botswana
Europe/Minsk|Belarus
America/Belize|Belize
Indian/Cocos|Cocos Islands,Keeling Islands
Africa/Bangui|Central African Republic
Africa/Brazzaville|Congo,Republic of the Congo
Europe/Zurich|Switzerland
Africa/Abidjan|Ivory Coast,Cote dIvoire,Cote d Ivoire
Pacific/Rarotonga|Cook Islands
Africa/Douala|Cameroon
America/Bogota|Colombia
America/Costa_Rica|Costa Rica
America/Havana|Cuba
Atlantic/Cape_Verde|Cape Verde,Cabo Verde
America/Curacao|Curacao
Asia/Nicosia|Cyprus
Europe/Prague|Czech Republic,Czechia
Europe/Berlin|Germany
Africa/Djibouti|Djibouti
Europe/Copenhagen|Denmark
America/Dominica|Dominica
America/Santo_Domingo|Dominican Republic
Africa/Algiers|Algeria
Europe/Tallinn|Estonia
Africa/Cairo|Egypt
Africa/El_Aaiun|Western Sahara
Africa/Asmara|Eritrea
Africa/Addis_Ababa|Ethiopia
Europe/Helsinki|Finland
Pacific/Fiji|Fiji
Atlantic/Stanley|Falkland Islands,Falklands
Atlantic/Faroe|Faroe Islands,Faroes
Europe/Paris|France
Africa/Libreville|Gabon
Europe/London|United Kingdom,UK,Great Britain,Britain,England,Scotland,Wales,Northern Ireland
America/Grenada|Grenada
America/Cayenne|French Guiana
Europe/Guernsey|Guernsey
Africa/Accra|Ghana
Europe/Gibraltar|Gibraltar
Africa/Banjul|Gambia,The Gambia
Africa/Conakry|Guinea
America/Guadeloupe|Guadeloupe
Africa/Malabo|Equatorial Guinea
Europe/Athens|Greece
Atlantic/South_Georgia|South Georgia
America/Guatemala|Guatemala
Pacific/Guam|Guam
Africa/Bissau|Guinea Bissau
America/Guyana|Guyana
Asia/Hong_Kong|Hong Kong
America/Tegucigalpa|Honduras
Europe/Zagreb|Croatia
America/Port-au-Prince|Haiti
Europe/Budapest|Hungary
Europe/Dublin|Ireland
Asia/Jerusalem|Israel
Europe/Isle_of_Man|Isle of Man
Asia/Kolkata|India
Indian/Chagos|British Indian Ocean Territory
Asia/Baghdad|Iraq
Asia/Tehran|Iran
Atlantic/Reykjavik|Iceland
Europe/Rome|Italy
Europe/Jersey|Jersey
America/Jamaica|Jamaica
Asia/Amman|Jordan
Asia/Tokyo|Japan
Africa/Nairobi|Kenya
Asia/Bishkek|Kyrgyzstan
Asia/Phnom_Penh|Cambodia
Indian/Comoro|Comoros
America/St_Kitts|Saint Kitts and Nevis,Saint Kitts
Asia/Pyongyang|North Korea
Asia/Seoul|South Korea,Korea
Asia/Kuwait|Kuwait
America/Cayman|Cayman Islands
Asia/Almaty|Kazakhstan
Asia/Vientiane|Laos
Asia/Beirut|Lebanon
America/St_Lucia|Saint Lucia
Europe/Vaduz|Liechtenstein
Asia/Colombo|Sri Lanka
Africa/Monrovia|Liberia
Africa/Maseru|Lesotho
Europe/Vilnius|Lithuania
Europe/Luxembourg|Luxembourg
Europe/Riga|Latvia
Africa/Tripoli|Libya
Africa/Casablanca|Morocco
Europe/Monaco|Monaco
Europe/Chisinau|Moldova
Europe/Podgorica|Montenegro
America/Marigot|Saint Martin
Indian/Antananarivo|Madagascar
Pacific/Majuro|Marshall Islands
Europe/Skopje|North Macedonia,Macedonia
Africa/Bamako|Mali
Asia/Yangon|Myanmar,Burma
Asia/Macau|Macau,Macao
Pacific/Saipan|Northern Mariana Islands
America/Martinique|Martinique
Africa/Nouakchott|Mauritania
America/Montserrat|Montserrat
Europe/Malta|Malta
Indian/Mauritius|Mauritius
Indian/Maldives|Maldives
Africa/Blantyre|Malawi
Asia/Kuala_Lumpur|Malaysia
Africa/Maputo|Mozambique
Africa/Windhoek|Namibia
Pacific/Noumea|New Caledonia
Africa/Niamey|Niger
Pacific/Norfolk|Norfolk Island
Africa/Lagos|Nigeria
America/Managua|Nicaragua
Europe/Amsterdam|Netherlands,The Netherlands,Holland
Europe/Oslo|Norway
Asia/Kathmandu|Nepal
Pacific/Nauru|Nauru
Pacific/Niue|Niue
Asia/Muscat|Oman
America/Panama|Panama
America/Lima|Peru
Asia/Manila|Philippines
Asia/Karachi|Pakistan
Europe/Warsaw|Poland
America/Miquelon|Saint Pierre and Miquelon
Pacific/Pitcairn|Pitcairn
America/Puerto_Rico|Puerto Rico
Asia/Gaza|Palestine
Pacific/Palau|Palau
America/Asuncion|Paraguay
Asia/Qatar|Qatar
Indian/Reunion|Reunion
Europe/Bucharest|Romania
Europe/Belgrade|Serbia
Africa/Kigali|Rwanda
Asia/Riyadh|Saudi Arabia
Pacific/Guadalcanal|Solomon Islands
Indian/Mahe|Seychelles
Africa/Khartoum|Sudan
Europe/Stockholm|Sweden
Asia/Singapore|Singapore
Atlantic/St_Helena|Saint Helena
Europe/Ljubljana|Slovenia
Arctic/Longyearbyen|Svalbard
Europe/Bratislava|Slovakia
Africa/Freetown|Sierra Leone
Europe/San_Marino|San Marino
Africa/Dakar|Senegal
Africa/Mogadishu|Somalia
America/Paramaribo|Suriname
Africa/Juba|South Sudan
Africa/Sao_Tome|Sao Tome and Principe,Sao Tome
America/El_Salvador|El Salvador
America/Lower_Princes|Sint Maarten
Asia/Damascus|Syria
Africa/Mbabane|Eswatini,Swaziland
America/Grand_Turk|Turks and Caicos Islands,Turks and Caicos
Africa/Ndjamena|Chad
Indian/Kerguelen|French Southern Territories
Africa/Lome|Togo
Asia/Bangkok|Thailand
Asia/Dushanbe|Tajikistan
Pacific/Fakaofo|Tokelau
Asia/Dili|East Timor,Timor Leste
Asia/Ashgabat|Turkmenistan
Africa/Tunis|Tunisia
Pacific/Tongatapu|Tonga
Europe/Istanbul|Turkey,Turkiye
America/Port_of_Spain|Trinidad and Tobago,Trinidad
Pacific/Funafuti|Tuvalu
Asia/Taipei|Taiwan
Africa/Dar_es_Salaam|Tanzania
Africa/Kampala|Uganda
America/Montevideo|Uruguay
Asia/Samarkand|Uzbekistan
Europe/Vatican|Vatican City,Vatican
America/St_Vincent|Saint Vincent and the Grenadines,Saint Vincent
America/Caracas|Venezuela
America/Tortola|British Virgin Islands
America/St_Thomas|US Virgin Islands
Asia/Ho_Chi_Minh|Vietnam,Viet Nam
Pacific/Efate|Vanuatu
Pacific/Wallis|Wallis and Futuna
Pacific/Apia|Samoa
Asia/Aden|Yemen
Indian/Mayotte|Mayotte
Africa/Johannesburg|South Africa
Africa/Lusaka|Zambia
Africa/Harare|Zimbabwe
`;

  // Main zones of countries where almost everyone keeps one time.
  var MAIN_ZONES = `
Asia/Shanghai|China
Europe/Madrid|Spain
Europe/Lisbon|Portugal
America/Santiago|Chile
America/Guayaquil|Ecuador
Pacific/Auckland|New Zealand
Europe/Kyiv|Ukraine
Pacific/Port_Moresby|Papua New Guinea
`;

  // Shown by the zone's abbreviation of the moment (PST in winter, PDT in
  // summer).
  var ABBREVIATIONS = `
America/New_York|EST,EDT,ET,Eastern,Eastern Standard,Eastern Daylight
America/Chicago|CST,CDT,CT,Central,Central Standard,Central Daylight
America/Denver|MST,MDT,MT,Mountain,Mountain Standard,Mountain Daylight
America/Los_Angeles|PST,PDT,PT,Pacific,Pacific Standard,Pacific Daylight
America/Anchorage|AKST,AKDT
Pacific/Honolulu|HST,HDT,HAST
America/Halifax|AST,ADT,Atlantic,Atlantic Standard
America/St_Johns|NST,NDT
Europe/London|BST,British Summer
Asia/Kolkata|IST,India Standard
Europe/Lisbon|WET,WEST,Western European
Europe/Berlin|CET,CEST,MET,MEST,Central European,Central European Summer
Europe/Athens|EET,EEST,Eastern European
Europe/Moscow|MSK,Moscow Standard
Europe/Istanbul|TRT
Asia/Dubai|GST,Gulf Standard
Asia/Karachi|PKT
Asia/Kathmandu|NPT
Asia/Bangkok|ICT
Asia/Jakarta|WIB
Asia/Makassar|WITA
Asia/Jayapura|WIT
Asia/Singapore|SGT
Asia/Kuala_Lumpur|MYT
Asia/Manila|PHT,PHST
Asia/Hong_Kong|HKT
Asia/Shanghai|China Standard
Asia/Tokyo|JST,Japan Standard
Asia/Seoul|KST,Korea Standard
Asia/Tehran|IRST
Asia/Jerusalem|IDT,Israel Standard
Australia/Perth|AWST
Australia/Adelaide|ACST,ACDT
Australia/Sydney|AEST,AEDT,Australian Eastern
Pacific/Auckland|NZST,NZDT
Africa/Johannesburg|SAST
Africa/Maputo|CAT
Africa/Nairobi|EAT
Africa/Lagos|WAT
America/Sao_Paulo|BRT
America/Argentina/Buenos_Aires|ART
Pacific/Guam|ChST
`;

  return {
    cities: CITIES, regions: REGIONS, countries: COUNTRIES, mainZones: MAIN_ZONES, abbreviations: ABBREVIATIONS,
  };
};
