// CSS pixels per absolute length unit, as a browser folds them into px.

exports.PX_PER_UNIT = { px: 1, pt: 4 / 3, pc: 16, 'in': 96, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6 };
