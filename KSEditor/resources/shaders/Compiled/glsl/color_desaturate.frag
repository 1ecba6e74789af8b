#version 330 core
// Mixes towards grey by the saturation; with the threshold applied the grey
// becomes black or white around the threshold.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_saturation;  // x: 0 grey .. 1 unchanged
uniform vec4 u_threshold;   // x: threshold, y: 1 when applied

out vec4 o_color;

void main()
{
    vec3 colour = texture(s_tex, v_texcoord0).rgb;
    float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    if (u_threshold.y > 0.0) {
        grey = step(u_threshold.x, grey);
    }
    o_color = vec4(mix(vec3(grey), colour, clamp(u_saturation.x, 0.0, 1.0)), 1.0);
}
