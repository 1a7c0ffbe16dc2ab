// The player's object effect: one source, compiled once per technique with the
// defines its letters stand for. C plain colour / T textured; A ambient only,
// D diffuse, S diffuse and specular; GL linear and GS spherical gradient; _R
// reflection of the scene's cube.
//
//! technique T_CA
//! technique T_CD LIGHT_DIFFUSE
//! technique T_CS LIGHT_DIFFUSE LIGHT_SPECULAR
//! technique T_TA TEXTURED
//! technique T_TD TEXTURED LIGHT_DIFFUSE
//! technique T_TS TEXTURED LIGHT_DIFFUSE LIGHT_SPECULAR
//! technique T_CAGL GRADIENT_LINEAR
//! technique T_CDGL GRADIENT_LINEAR LIGHT_DIFFUSE
//! technique T_CSGL GRADIENT_LINEAR LIGHT_DIFFUSE LIGHT_SPECULAR
//! technique T_TAGL TEXTURED GRADIENT_LINEAR
//! technique T_TDGL TEXTURED GRADIENT_LINEAR LIGHT_DIFFUSE
//! technique T_TSGL TEXTURED GRADIENT_LINEAR LIGHT_DIFFUSE LIGHT_SPECULAR
//! technique T_CAGS GRADIENT_SPHERICAL
//! technique T_CDGS GRADIENT_SPHERICAL LIGHT_DIFFUSE
//! technique T_CSGS GRADIENT_SPHERICAL LIGHT_DIFFUSE LIGHT_SPECULAR
//! technique T_TAGS TEXTURED GRADIENT_SPHERICAL
//! technique T_TDGS TEXTURED GRADIENT_SPHERICAL LIGHT_DIFFUSE
//! technique T_TSGS TEXTURED GRADIENT_SPHERICAL LIGHT_DIFFUSE LIGHT_SPECULAR
//! technique T_CS_R LIGHT_DIFFUSE LIGHT_SPECULAR REFLECTION
//! technique T_TS_R TEXTURED LIGHT_DIFFUSE LIGHT_SPECULAR REFLECTION
//! technique T_CSGL_R GRADIENT_LINEAR LIGHT_DIFFUSE LIGHT_SPECULAR REFLECTION
//! technique T_TSGL_R TEXTURED GRADIENT_LINEAR LIGHT_DIFFUSE LIGHT_SPECULAR REFLECTION
//! technique T_CSGS_R GRADIENT_SPHERICAL LIGHT_DIFFUSE LIGHT_SPECULAR REFLECTION
//! technique T_TSGS_R TEXTURED GRADIENT_SPHERICAL LIGHT_DIFFUSE LIGHT_SPECULAR REFLECTION
//! technique T_CAMerged
//
// Texture parameters, the sampler that reads each, its stage and the sampler
// states the pass sets (a state may name an int parameter). S_Standard keeps the
// states the program sets on stage 0.
//! texture g_tObjectTexture S_Standard 0
//! texture g_tObjectReflection S_Reflection 1 MINFILTER=LINEAR MAGFILTER=LINEAR MIPFILTER=g_iSamplerFilterMip ADDRESSU=WRAP ADDRESSV=WRAP ADDRESSW=WRAP

uniform mat4 g_mWorld;
uniform mat4 g_mWorldViewProjection;
uniform mat4 g_mView;
uniform vec4 g_rgbaOjectDiffuse;
uniform vec4 g_rgbaOjectDiffuse2;
uniform vec4 g_rgbaObjectSpecular;
uniform float g_fObjectSpecularPower = 50.0;
uniform vec2 g_vTextureOffset;
uniform vec2 g_vTextureScale;
uniform float g_fEffect1 = 0.0;
uniform float g_fReflectivity = 0.9;
uniform vec4 g_vLightByView;
uniform vec4 g_rgbaLightDiffuse;
uniform vec4 g_rgbaLightAmbient;
uniform float g_fReflectionSize = 1.5;
uniform int g_iSamplerFilterMip = 2;
uniform sampler2D S_Standard;
uniform samplerCube S_Reflection;

#if defined(LIGHT_DIFFUSE)
#define LIT 1
#endif

#ifdef VERTEX_SHADER

in vec3 in_Position;
in vec3 in_Normal;
in vec2 in_TexCoord;

out vec4 v_colour;
out vec2 v_uv;
out vec3 v_viewPos;
out vec3 v_viewNormal;
out vec3 v_reflect;

vec4 BaseColour() {
  vec4 c1 = g_rgbaOjectDiffuse;
  vec4 c2 = g_rgbaOjectDiffuse2;
  float u = in_TexCoord.x;
  float v = in_TexCoord.y;
#if defined(GRADIENT_SPHERICAL)
  float r = min(length(in_TexCoord - vec2(0.5, 0.5)), 1.0);
  return c1 * (1.0 - 2.0 * r) + c2 * (2.0 * r);
#elif defined(GRADIENT_LINEAR)
  float s = -sin(g_fEffect1);
  float c = cos(g_fEffect1);
  vec4 gu = s >= 0.0 ? u * c1 + (1.0 - u) * c2 : (1.0 - u) * c1 + u * c2;
  vec4 gv = c >= 0.0 ? v * c1 + (1.0 - v) * c2 : (1.0 - v) * c1 + v * c2;
  return abs(s) * gu + abs(c) * gv;
#else
  return c1;
#endif
}

void main() {
  vec4 position = vec4(in_Position, 1.0);
  gl_Position = gfxFromD3DClip(g_mWorldViewProjection * position);
#ifdef TEXTURED
  v_uv = (in_TexCoord + g_vTextureOffset) * g_vTextureScale;
#else
  v_uv = in_TexCoord;
#endif
  vec4 base = BaseColour();
#ifdef LIT
  vec3 p = (g_mView * (g_mWorld * position)).xyz;
  vec3 n = normalize(mat3(g_mView) * (mat3(g_mWorld) * in_Normal));
  vec3 l = normalize(g_vLightByView.xyz - p);
  float d = clamp(dot(n, l), 0.0, 1.0);
  v_colour = vec4(base.rgb * g_rgbaLightDiffuse.rgb * d + base.rgb * g_rgbaLightAmbient.rgb, base.a);
  v_viewPos = p;
  v_viewNormal = n;
#ifdef REFLECTION
  vec3 r = p + g_fReflectionSize * (-dot(p, n)) * n;
  v_reflect = mat3(g_mView) * r;
#else
  v_reflect = vec3(0.0);
#endif
#else
  v_colour = base;
  v_viewPos = vec3(0.0);
  v_viewNormal = vec3(0.0);
  v_reflect = vec3(0.0);
#endif
}

#else  // pixel shader

in vec4 v_colour;
in vec2 v_uv;
in vec3 v_viewPos;
in vec3 v_viewNormal;
in vec3 v_reflect;
out vec4 o_colour;

// The specular term. A power of 0 gives no highlight at all, not the flat
// 0^0 = 1 that would light every pixel fully.
vec4 Specular() {
#ifdef LIGHT_SPECULAR
  if (g_fObjectSpecularPower <= 0.0) return vec4(0.0);
  vec3 n = normalize(v_viewNormal);
  vec3 l = normalize(g_vLightByView.xyz - v_viewPos);
  vec3 h = normalize(normalize(-v_viewPos) + l);
  float nh = clamp(dot(n, h), 0.0, 1.0);
  return pow(nh, g_fObjectSpecularPower) * g_rgbaLightDiffuse * g_rgbaObjectSpecular;
#else
  return vec4(0.0);
#endif
}

void main() {
  vec4 spec = Specular();
#ifdef TEXTURED
  vec4 surface = texture(S_Standard, v_uv) * v_colour;
#else
  vec4 surface = v_colour;
#endif
#ifdef REFLECTION
  vec4 e = texture(S_Reflection, v_reflect);
  // A share above 1 would push the colour past the reflection instead of towards it.
  float k = clamp(e.a * g_fReflectivity, 0.0, 1.0);
  o_colour = mix(surface, vec4(e.rgb, surface.a * e.a), k) + spec;
#elif defined(TEXTURED)
  o_colour = vec4(surface.rgb + spec.rgb, surface.a);
#else
  o_colour = surface + spec;
#endif
}

#endif
